#pragma once

#include <unordered_map>
#include <unordered_set>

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
//
// Art that is only drawn can let its pixels go once the device has them (`Keep::UntilUploaded`): what is written waits
// in blocks of its own until the next upload, and what the batches ask of the pixels is answered from a bit a pixel
// for opaque and one for clear. A device that closes gives such pixels back first, for the next device to upload.
class Surface {
 public:
  enum class Keep : uint8_t { Pixels, UntilUploaded };

  // Starts transparent.
  Surface(int width, int height, int channels = 4, Keep keep = Keep::Pixels);
  explicit Surface(const Image& image, Keep keep = Keep::Pixels);
  // One that starts with fewer rows than its texture coordinates stand for and grows up to them, the places on it
  // keeping their coordinates: the device scales them to the rows that it has when it draws.
  static std::unique_ptr<Surface> Growing(int width, int rows, int uvRows, Keep keep = Keep::Pixels, int channels = 4);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int UvRows() const { return uvRows_; }  // the rows from a texture coordinate of 0 to one of 1
  // Adds transparent rows below the others, up to `UvRows`; the pixels written so far stay where they are.
  void Grow(int rows);
  // Changes whenever the pixels may have, whether written here or drawn by OpenGL, and differs between any two
  // surfaces: a new surface in the place of a freed one is never taken for it.
  uint64_t Version() const { return version_; }

  // Copies a block that has this surface's own pixel format.
  void Write(int x, int y, int width, int height, const uint8_t* block);
  // Copies a picture, and repeats its edge pixels `margin` times all round so that filtering picks up no neighbour.
  void Write(int x, int y, const Image& image, int margin = 0);

  // Bytes held in main memory for the pixels, the blocks waiting for the device and the masks.
  size_t BytesHeld() const;
  // Whether art that lets its pixels go once the device has them still holds them, no device having drawn it yet.
  bool AwaitsUpload() const { return keep_ == Keep::UntilUploaded && uploadedTo_ == 0 && !pixels_.empty(); }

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
  friend class PictureKeeper;

  // Written pixels waiting for the device, on a surface that keeps none.
  struct Block {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> bytes;
  };
  // Where a block of pixels is written: its first row and the bytes from one row to the next.
  struct Rows {
    uint8_t* first;
    size_t stride;
  };

  static uint64_t NextVersion();
  Rows Touch(int x, int y, int width, int height);
  // Brings the masks up to a block just written, on a surface that keeps no pixels.
  void Mark(int x, int y, int width, int height, Rows rows);
  // Called by the device once it has every pixel written so far.
  void Uploaded();
  // Called by the device that holds the only copy of the pixels before it closes, with every pixel of the surface.
  void GivenBack(std::vector<uint8_t> pixels);
  // The surfaces whose pixels only the device with that serial number holds.
  static std::vector<Surface*> HeldOnlyBy(int device);
  bool AllSet(const std::vector<uint64_t>& mask, const PixelBox& block) const;

  int width_;
  int height_;
  int uvRows_;
  int channels_;
  Keep keep_;
  std::vector<uint8_t> pixels_;  // Empty until first written, and again once uploaded unless kept.
  int dirtyBegin_ = 0;           // Rows not uploaded yet.
  int dirtyEnd_ = 0;
  std::vector<Block> waiting_;
  // A bit a pixel, rows of whole words, for a surface that keeps no pixels: empty until first written.
  std::vector<uint64_t> opaqueMask_;
  std::vector<uint64_t> clearMask_;
  int uploadedTo_ = 0;  // the device that holds the pixels that are no longer here, or 0
  uint64_t version_;
  mutable uint64_t opaqueVersion_ = 0;
  mutable std::unordered_map<uint64_t, bool> opaqueBlocks_;  // by block
  mutable uint64_t coverVersion_ = 0;
  mutable std::unordered_map<uint64_t, Cover> covers_;  // by block

  // GL names, valid while `device_` is the serial number of the current device.
  int device_ = 0;
  unsigned texture_ = 0;
  int textureRows_ = 0;  // of the texture, which a grown surface has more of once it is bound again
  unsigned framebuffer_ = 0;
  unsigned depthBuffer_ = 0;
};

// Keeps pictures that it can make again, as the shared pages of art and of glyphs do. A device that closes asks every
// keeper to let go of the surfaces whose pixels only that device holds, rather than have them read back into main
// memory: the next device has them made again as they are drawn. Main thread only, as the devices are.
class PictureKeeper {
 public:
  PictureKeeper();
  virtual ~PictureKeeper();
  PictureKeeper(const PictureKeeper&) = delete;
  PictureKeeper& operator=(const PictureKeeper&) = delete;

  // Has every keeper free what it holds of the surfaces whose pixels are on that device alone.
  static void DeviceClosing(int device);

 private:
  // Frees the surfaces among `gone` that it holds, and forgets what lay on them.
  virtual void LetGo(const std::unordered_set<const Surface*>& gone) = 0;
};
