#pragma once

#include <span>

#include "platform/render/draw_list.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/surface.h"

// The part of a picture that has to be drawn again: a few boxes that never overlap, so that drawing each once blends
// nothing twice, or the whole picture.
class Damage {
 public:
  static constexpr size_t kMostBoxes = 32;  // each box costs another draw call per batch

  Damage(int width, int height);

  // Clipped to the picture.
  void Add(const PixelBox& box);
  void AddAll();
  void Add(const Damage& other);

  bool IsEmpty() const { return !whole_ && boxes_.empty(); }
  bool IsWhole() const { return whole_; }
  // The whole picture is one box.
  std::span<const PixelBox> Boxes() const;
  int64_t Area() const;

 private:
  PixelBox picture_;
  bool whole_ = false;
  std::vector<PixelBox> boxes_;
};

// The first triangle of the last quad in the list that covers the whole picture with opaque pixels, which hides all
// that was drawn before it.
std::optional<size_t> LastCover(const DrawList& list, const Mat4& viewProjection, int width, int height);

// The pixels that the list's upright opaque quads of at least `least_area` paint over whole, whatever lay under them:
// the largest few, each the pixels wholly inside its quad.
constexpr size_t kMostOpaqueBoxes = 16;
std::vector<PixelBox> OpaqueBoxes(const DrawList& list, const Mat4& viewProjection, int width, int height,
                                  int64_t least_area);

// Everything that decides a camera's pixels besides its triangles.
struct CameraView {
  Mat4 viewProjection;
  int width = 0;
  int height = 0;
  std::optional<Color> background;
  PictureEffects effects;
  float glyphFieldPerUv = 0;
  int glyphGeneration = 0;

  bool operator==(const CameraView&) const = default;
};

// What a camera drew the last time, to find the pixels that the next list draws differently.
class DrawRecord {
 public:
  // Adds to `damage` the boxes where this list and the last one may differ, and keeps this one. Triangles before
  // `first` are hidden, in either list. The first list, or one under another view, changes the whole picture.
  void Update(const DrawList& list, const CameraView& view, Damage& damage, size_t first = 0);
  void Forget() { known_ = false; }

 private:
  // One batch as it was drawn: the state, and the versions of the surfaces it read.
  struct Batch {
    DrawState state;
    const Surface* texture = nullptr;
    uint64_t textureVersion = 0;
    uint64_t maskVersion = 0;
    uint64_t areaMapVersion = 0;
    std::optional<ClipState> clip;

    bool SameAs(const Batch& other) const;
  };
  // The triangles of one list, each with the batch it is drawn in.
  struct Triangles {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Batch> batches;
    std::vector<uint32_t> batchOf;  // for each triangle

    size_t Count() const { return batchOf.size(); }
  };

  static void Keep(const DrawList& list, Triangles& into);
  static bool Same(const Triangles& a, size_t i, const Triangles& b, size_t j);
  // False where a corner lies behind the eye, so that no box holds the triangle.
  bool AddBox(const Triangles& triangles, size_t i, Damage& damage) const;

  bool known_ = false;
  CameraView view_;
  size_t first_ = 0;
  Triangles last_;
  Triangles next_;  // kept between frames only to reuse its memory
};
