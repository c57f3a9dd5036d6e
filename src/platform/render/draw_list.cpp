/*
 * Gathers triangles into one vertex and one index buffer, and cuts the indices into batches that
 * share a state, a brush kind and a texture. Each way of adding first calls Reserve, which makes
 * room and books the indices into a batch, then writes its data and advances the counts itself.
 * The transform, state and look set beforehand go into what is added; AddTriangles leaves the
 * positions to its caller.
 */
#include "platform/render/draw_list.h"

namespace {

Rgba8 Mix(Rgba8 from, Rgba8 to, float t) {
  const auto mix = [t](uint8_t a, uint8_t b) { return Rgba8::Byte((a + static_cast<float>(b - a) * t) / 255); };
  return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)};
}

}  // namespace

void DrawList::Clear() {
  // Only the counts go back to zero; the buffers keep their size for the next filling. The state
  // is reset too, as its clip index would point into the emptied list.
  vertexCount_ = 0;
  indexCount_ = 0;
  batches_.clear();
  clips_.clear();
  transform = {};
  state = {};
  look = {};
}

int DrawList::AddClip(const ClipState& clip) {
  clips_.push_back(clip);
  return static_cast<int>(clips_.size()) - 1;
}

void DrawList::Reserve(size_t vertices, size_t indices, const Brush& brush) {
  // Growing may move the buffers, so pointers into them are taken only after this call, and a span
  // from AddTriangles lasts only until a later growth.
  if (vertexCount_ + vertices > vertices_.size()) vertices_.resize((vertexCount_ + vertices) * 2);
  if (indexCount_ + indices > indices_.size()) indices_.resize((indexCount_ + indices) * 2);

  // Only the last batch can be joined, which preserves the drawing order. One without a texture
  // yet takes on the first that comes.
  const bool joins = !batches_.empty() && batches_.back().state == state && batches_.back().kind == brush.kind &&
                     (!brush.texture || !batches_.back().texture || batches_.back().texture == brush.texture);
  if (!joins) batches_.push_back({state, brush.kind, nullptr, static_cast<uint32_t>(indexCount_), 0});
  if (brush.texture) batches_.back().texture = brush.texture;
  batches_.back().indexCount += static_cast<uint32_t>(indices);
}

void DrawList::Add(const Patch& patch, const Brush& brush) { Add(patch, brush, 0, 0); }

void DrawList::Add(const Patch& patch, const Brush& brush, float bottomShift, float topShift) {
  Reserve(4, 6, brush);
  const Vec3 side = transform.Column(0);
  const Vec3 corner = transform.Point({patch.rect.x, patch.rect.y, 0}) + side * bottomShift;
  const Vec3 across = side * patch.rect.width;
  // The corner already carries bottomShift, so only the difference is added: shifts of 1 and 3
  // move the upper corners by 3 in all.
  const Vec3 up = transform.Column(1) * patch.rect.height + side * (topShift - bottomShift);
  const Rect& uv = patch.uv;
  Vertex* out = &vertices_[vertexCount_];
  out[0] = {corner, {uv.Left(), uv.Bottom()}, patch.bottom, brush.shape, look, brush.kind, 0};
  out[1] = {corner + up, {uv.Left(), uv.Top()}, patch.top, brush.shape, look, brush.kind, 0};
  out[2] = {corner + up + across, {uv.Right(), uv.Top()}, patch.top, brush.shape, look, brush.kind, 0};
  out[3] = {corner + across, {uv.Right(), uv.Bottom()}, patch.bottom, brush.shape, look, brush.kind, 0};

  const auto first = static_cast<uint32_t>(vertexCount_);
  uint32_t* index = &indices_[indexCount_];
  // LastCover and OpaqueBoxes recognise quads by exactly this index pattern and pass over others.
  for (uint32_t offset : {0, 1, 2, 0, 2, 3}) *index++ = first + offset;
  vertexCount_ += 4;
  indexCount_ += 6;
}

void DrawList::Add(const Patch& patch, const Brush& brush, std::span<const Vec2> polygon) {
  // An empty rectangle would also make the divisions for s and t below fail.
  if (polygon.size() < 3 || patch.rect.IsEmpty()) return;
  Reserve(polygon.size(), (polygon.size() - 2) * 3, brush);
  const auto first = static_cast<uint32_t>(vertexCount_);
  // A fan around the first point: five points give (0 1 2), (0 2 3) and (0 3 4), nine indices.
  for (uint32_t i = 1; i + 1 < polygon.size(); ++i) {
    for (uint32_t offset : {0u, i, i + 1}) indices_[indexCount_++] = first + offset;
  }
  for (Vec2 point : polygon) {
    const float s = (point.x - patch.rect.x) / patch.rect.width;
    const float t = (point.y - patch.rect.y) / patch.rect.height;
    const Vec2 uv{patch.uv.x + s * patch.uv.width, patch.uv.y + t * patch.uv.height};
    vertices_[vertexCount_++] = {
        transform.Point({point.x, point.y, 0}), uv, Mix(patch.bottom, patch.top, t), brush.shape, look, brush.kind, 0};
  }
}

std::span<Vertex> DrawList::AddTriangles(size_t count, std::span<const int> indices, const Brush& brush) {
  // Checked before Reserve, so a throw leaves the list unchanged.
  for (int index : indices) {
    if (index < 0 || static_cast<size_t>(index) >= count) throw std::out_of_range("A triangle names a missing vertex");
  }
  Reserve(count, indices.size(), brush);
  for (int index : indices) indices_[indexCount_++] = static_cast<uint32_t>(vertexCount_ + index);
  const std::span<Vertex> added(vertices_.data() + vertexCount_, count);
  // The slots may hold vertices from before a Clear, so each field is overwritten, even the unused
  // byte: DrawRecord compares vertices byte by byte.
  std::fill(added.begin(), added.end(), Vertex{{}, {}, {}, brush.shape, look, brush.kind, 0});
  vertexCount_ += count;
  return added;
}
