#pragma once

#include <span>

#include "base/base.h"
#include "platform/scene/geometry.h"

class Surface;

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;

  static uint8_t Byte(float channel) {
    return static_cast<uint8_t>(channel > 0 ? std::min(channel, 1.0f) * 255 + 0.5f : 0);
  }
  static Rgba8 From(const Color& c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }
};

// How the pixels of a triangle are made. Each kind has a shader of its own, so a batch holds one kind.
struct Brush {
  static constexpr uint8_t kImage = 0;  // `texture` at uv.
  static constexpr uint8_t kGlyph = 1;  // The glyph page at uv; shape is (threshold, softness).
  static constexpr uint8_t kBox = 2;    // uv is the offset from the centre; shape is (half width, half height, corner
                                        // radius, s), where s > 0 is a stroke's width and s < 0 a blur's.
  static constexpr uint8_t kSolid = 3;

  uint8_t kind = kSolid;
  Surface* texture = nullptr;
  std::array<float, 4> shape{};
};

// What a material does to a pixel's colour: it moves by `tone.a` towards `tone.rgb` times its own brightness, and
// `lift` raises that brightness towards 1. Grey, ice and flat silhouettes are all cases of this.
struct Look {
  Rgba8 tone;
  uint8_t lift = 0;
  uint8_t additive = 0;
};

struct Vertex {
  Vec3 position;  // World space.
  Vec2 uv;
  Rgba8 color;
  std::array<float, 4> shape;
  Look look;
  uint8_t kind;
  uint8_t unused;
};

// The panels that cut a batch, innermost first. Each `Plane` is a linear function of the world position.
struct ClipState {
  static constexpr int kMaxDepth = 3;
  using Plane = std::array<float, 4>;

  std::array<Plane, kMaxDepth> x{};  // -1..1 across the panel.
  std::array<Plane, kMaxDepth> y{};
  std::array<std::array<float, 2>, kMaxDepth> sharpness{{{1, 1}, {1, 1}, {1, 1}}};
  Surface* mask = nullptr;
  Plane maskU{};
  Plane maskV{};

  bool operator==(const ClipState&) const = default;
};

enum class DepthUse { Ignore, Test, Write };

struct DrawState {
  int clip = -1;  // Index into the list's clips.
  DepthUse depth = DepthUse::Ignore;
  bool cullBack = false;
  Surface* areaMap = nullptr;
  Vec2 areaLimits;  // The last revealed value of the area map, and the current one.
  // Every pixel of the batch's picture under its triangles is opaque, as the one who adds them has made sure: with
  // opaque corners, no clip and nothing added onto the picture, they are drawn without blending.
  bool opaquePicture = false;

  bool operator==(const DrawState&) const = default;
};

// An upright quad in the space of the current transform, with a vertical gradient.
struct Patch {
  Rect rect;
  Rect uv;  // At the rectangle's lower left corner; sizes may be negative.
  Rgba8 top;
  Rgba8 bottom;
};

// The triangles of one camera in drawing order, merged into as few batches as their textures and states allow.
class DrawList {
 public:
  struct Batch {
    DrawState state;
    uint8_t kind = Brush::kSolid;
    Surface* texture = nullptr;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
  };

  void Clear();
  int AddClip(const ClipState& clip);

  // These apply to whatever is added next.
  Mat4 transform;
  DrawState state;
  Look look;

  void Add(const Patch& patch, const Brush& brush);
  // Leaning: its lower corners move `bottomShift` and its upper ones `topShift` across, in the transform's space.
  void Add(const Patch& patch, const Brush& brush, float bottomShift, float topShift);
  // The part of `patch` that a convex polygon covers.
  void Add(const Patch& patch, const Brush& brush, std::span<const Vec2> polygon);
  // Triangles over `count` vertices, whose world position, uv and colour the caller then fills in.
  std::span<Vertex> AddTriangles(size_t count, std::span<const int> indices, const Brush& brush);

  std::span<const Vertex> Vertices() const { return {vertices_.data(), vertexCount_}; }
  std::span<const uint32_t> Indices() const { return {indices_.data(), indexCount_}; }
  const std::vector<Batch>& Batches() const { return batches_; }
  const ClipState& Clip(int index) const { return clips_.at(index); }

 private:
  // Makes room at the end of both buffers, which only ever grow, and counts the indices into a batch.
  void Reserve(size_t vertices, size_t indices, const Brush& brush);

  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
  size_t vertexCount_ = 0;
  size_t indexCount_ = 0;
  std::vector<Batch> batches_;
  std::vector<ClipState> clips_;
};
