#pragma once

#include <unordered_map>

#include "base/base.h"

struct Image;

// A block of a surface's pixels, counted from its lower left corner as OpenGL counts them; right and top lie past the
// block.
struct PixelBox {
  int left = 0, bottom = 0, right = 0, top = 0;

  bool IsEmpty() const { return right <= left || top <= bottom; }
  int64_t Area() const { return IsEmpty() ? 0 : static_cast<int64_t>(right - left) * (top - bottom); }
  bool Overlaps(const PixelBox& other) const { return !Intersection(other).IsEmpty(); }
  PixelBox Intersection(const PixelBox& other) const {
    return {std::max(left, other.left), std::max(bottom, other.bottom), std::min(right, other.right),
            std::min(top, other.top)};
  }
  PixelBox Union(const PixelBox& other) const {
    if (IsEmpty()) return other;
    if (other.IsEmpty()) return *this;
    return {std::min(left, other.left), std::min(bottom, other.bottom), std::max(right, other.right),
            std::max(top, other.top)};
  }
  bool operator==(const PixelBox&) const = default;
};

// The pixels behind a GL texture: premultiplied RGBA or one channel, top row first. They live in main memory and the
// device uploads what changed when a batch uses them, so everything up to the draw call works without GL.
class Surface {
 public:
  // Starts transparent.
  Surface(int width, int height, int channels = 4);
  explicit Surface(const Image& image);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Changes whenever the pixels may have, whether written here or drawn by OpenGL, and differs between any two
  // surfaces: a new surface in the place of a freed one is never taken for it.
  uint64_t Version() const { return version_; }

  // Copies a block that has this surface's own pixel format.
  void Write(int x, int y, int width, int height, const uint8_t* block);
  // Copies a picture, and repeats its edge pixels `margin` times all round so that filtering picks up no neighbour.
  void Write(int x, int y, const Image& image, int margin = 0);

  // Whether every pixel of the block is opaque, with rows in the order in which they are kept; false for a surface
  // that OpenGL draws, whose pixels are not here. Remembered for every block asked about until the pixels change.
  bool IsOpaque(const PixelBox& block) const;
  // Whether every pixel that a filtered read between those texture coordinates can reach is opaque: the block with a
  // texel more all round, or the whole surface where mipmaps or wrapping read further.
  bool IsOpaqueBetween(Vec2 leastUv, Vec2 mostUv) const;
  enum class Cover : uint8_t { Clear, Opaque, Mixed };
  // Whether a filtered read between those texture coordinates of a surface without mipmaps or wrapping can reach
  // only wholly transparent pixels, only opaque ones, or both: the block with a texel more all round. Mixed for a
  // surface that OpenGL draws. Remembered for every block asked about until the pixels change.
  Cover CoverBetween(Vec2 leastUv, Vec2 mostUv) const;

  bool repeat = false;
  bool smooth = true;
  bool mipmaps = false;

 private:
  friend class GlDevice;

  static uint64_t NextVersion();
  uint8_t* Touch(int x, int y, int width, int height);

  int width_;
  int height_;
  int channels_;
  std::vector<uint8_t> pixels_;  // Empty until first written.
  int dirtyBegin_ = 0;           // Rows not uploaded yet.
  int dirtyEnd_ = 0;
  uint64_t version_;
  mutable uint64_t opaqueVersion_ = 0;
  mutable std::unordered_map<uint64_t, bool> opaqueBlocks_;  // by block
  mutable uint64_t coverVersion_ = 0;
  mutable std::unordered_map<uint64_t, Cover> covers_;  // by block

  // GL names, valid while `device_` is the serial number of the current device.
  int device_ = 0;
  unsigned texture_ = 0;
  unsigned framebuffer_ = 0;
  unsigned depthBuffer_ = 0;
};
