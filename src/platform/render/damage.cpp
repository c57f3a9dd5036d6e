#include "platform/render/damage.h"

#include <cstring>

namespace {

// Vertices are compared as bytes, which holds only while they have no padding.
static_assert(sizeof(Vertex) == 12 + 8 + 4 + 16 + 6 + 2);

// Damage this large is drawn as the whole picture, which spares the draw calls of the boxes.
constexpr int64_t kWholeShareOfFour = 3;

}  // namespace

Damage::Damage(int width, int height) : picture_{0, 0, width, height} {}

void Damage::Add(const PixelBox& added) {
  if (whole_) return;
  PixelBox box = added.Intersection(picture_);
  if (box.IsEmpty()) return;
  // Boxes that overlap become one, which may then overlap others.
  for (size_t i = 0; i < boxes_.size();) {
    if (!boxes_[i].Overlaps(box)) {
      ++i;
      continue;
    }
    box = box.Union(boxes_[i]);
    boxes_[i] = boxes_.back();
    boxes_.pop_back();
    i = 0;
  }
  boxes_.push_back(box);
  if (boxes_.size() > kMostBoxes) {
    // The two whose union covers the least that neither did.
    size_t first = 0, second = 1;
    int64_t least = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < boxes_.size(); ++i) {
      for (size_t j = i + 1; j < boxes_.size(); ++j) {
        const int64_t waste = boxes_[i].Union(boxes_[j]).Area() - boxes_[i].Area() - boxes_[j].Area();
        if (waste < least) std::tie(least, first, second) = std::tuple(waste, i, j);
      }
    }
    const PixelBox merged = boxes_[first].Union(boxes_[second]);
    boxes_.erase(boxes_.begin() + static_cast<ptrdiff_t>(second));
    boxes_.erase(boxes_.begin() + static_cast<ptrdiff_t>(first));
    return Add(merged);
  }
  if (Area() * 4 >= picture_.Area() * kWholeShareOfFour) AddAll();
}

void Damage::AddAll() {
  whole_ = true;
  boxes_ = {picture_};
}

void Damage::Add(const Damage& other) {
  if (other.whole_) return AddAll();
  for (const PixelBox& box : other.boxes_) Add(box);
}

std::span<const PixelBox> Damage::Boxes() const { return boxes_; }

int64_t Damage::Area() const {
  int64_t area = 0;
  for (const PixelBox& box : boxes_) area += box.Area();
  return area;
}

namespace {

// Whether a point lies between the near and the far plane, where nothing cuts it away.
bool WithinDepth(const Mat4& viewProjection, Vec3 p) {
  const float* m = viewProjection.m;
  const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  return w > 0 && z >= -w && z <= w;
}

// Where the corners of the quad of vertices from `first`, drawn as (0 1 2) and (0 2 3), fall in the picture, if it is
// opaque all over. Where depth is tested, nothing drawn before it may have written any.
std::optional<std::array<Vec2, 4>> OpaqueCorners(const DrawList& list, const DrawList::Batch& batch, uint32_t first,
                                                 const Mat4& viewProjection, int width, int height,
                                                 bool depth_written) {
  if (batch.state.clip >= 0 || (batch.state.depth != DepthUse::Ignore && depth_written)) return std::nullopt;
  const std::span<const Vertex> corners = list.Vertices().subspan(first, 4);
  std::array<Vec2, 4> pixels;
  Vec2 least_uv{1e9f, 1e9f}, most_uv{-1e9f, -1e9f};
  for (size_t i = 0; i < 4; ++i) {
    const Vertex& corner = corners[i];
    if (corner.color.a != 255 || corner.look.additive != 0 || corner.kind != corners[0].kind) return std::nullopt;
    if (!WithinDepth(viewProjection, corner.position)) return std::nullopt;
    const std::optional<Vec2> pixel = PixelOnTarget(viewProjection, corner.position, width, height);
    if (!pixel) return std::nullopt;
    pixels[i] = *pixel;
    least_uv = {std::min(least_uv.x, corner.uv.x), std::min(least_uv.y, corner.uv.y)};
    most_uv = {std::max(most_uv.x, corner.uv.x), std::max(most_uv.y, corner.uv.y)};
  }
  // A box's pixels fade at its rounded corners and edges, a glyph's everywhere: only these two kinds are whole.
  if (corners[0].kind == Brush::kSolid) return pixels;
  if (corners[0].kind != Brush::kImage || !batch.texture) return std::nullopt;
  if (!batch.texture->IsOpaqueBetween(least_uv, most_uv)) return std::nullopt;
  return pixels;
}

// Whether the quad's corners hold the whole picture.
bool Covers(const std::array<Vec2, 4>& pixels, int width, int height) {
  // The centre of each corner pixel of the picture lies on the inner side of every edge.
  const float right = static_cast<float>(width) - 0.5f;
  const float top = static_cast<float>(height) - 0.5f;
  float turn = 0;
  for (size_t i = 0; i < 4; ++i) {
    const Vec2 from = pixels[i];
    const Vec2 edge = pixels[(i + 1) % 4] - from;
    for (Vec2 corner : {Vec2{0.5f, 0.5f}, Vec2{right, 0.5f}, Vec2{0.5f, top}, Vec2{right, top}}) {
      const float side = edge.x * (corner.y - from.y) - edge.y * (corner.x - from.x);
      if (turn == 0) turn = side;
      if (side * turn <= 0) return false;
    }
  }
  return true;
}

// The pixels wholly inside an upright quad, or nothing for one that leans or turns.
PixelBox InnerPixels(const std::array<Vec2, 4>& pixels) {
  constexpr float kSlack = 1e-3f;
  Vec2 least = pixels[0], most = pixels[0];
  for (const Vec2& p : pixels) {
    least = {std::min(least.x, p.x), std::min(least.y, p.y)};
    most = {std::max(most.x, p.x), std::max(most.y, p.y)};
  }
  for (const Vec2& p : pixels) {
    const bool on_side = std::abs(p.x - least.x) < kSlack || std::abs(p.x - most.x) < kSlack;
    const bool on_end = std::abs(p.y - least.y) < kSlack || std::abs(p.y - most.y) < kSlack;
    if (!on_side || !on_end) return {};
  }
  const auto whole = [](float value) { return static_cast<int>(std::clamp(value, -1e6f, 1e6f)); };
  return {whole(std::ceil(least.x - kSlack)), whole(std::ceil(least.y - kSlack)), whole(std::floor(most.x + kSlack)),
          whole(std::floor(most.y + kSlack))};
}

// Calls `visit(batch, first vertex, first triangle, depth written before)` for each quad of the list, from the last
// one back, until it gives true.
template <typename Visit>
void ForEachQuadBackwards(const DrawList& list, Visit visit) {
  const std::span<const uint32_t> indices = list.Indices();
  const std::vector<DrawList::Batch>& batches = list.Batches();
  // For each batch, whether one before it writes depth.
  std::vector<bool> depth_written(batches.size());
  for (size_t b = 1; b < batches.size(); ++b)
    depth_written[b] = depth_written[b - 1] || batches[b - 1].state.depth == DepthUse::Write;
  for (size_t b = batches.size(); b-- > 0;) {
    const DrawList::Batch& batch = batches[b];
    for (size_t i = batch.firstIndex + batch.indexCount; i >= batch.firstIndex + 6; i -= 3) {
      const uint32_t* quad = &indices[i - 6];
      const uint32_t first = quad[0];
      const bool is_quad = quad[1] == first + 1 && quad[2] == first + 2 && quad[3] == first && quad[4] == first + 2 &&
                           quad[5] == first + 3;
      if (!is_quad) continue;
      const bool written = depth_written[b] || (batch.state.depth == DepthUse::Write && i - 6 > batch.firstIndex);
      if (visit(batch, first, (i - 6) / 3, written)) return;
    }
  }
}

}  // namespace

std::optional<size_t> LastCover(const DrawList& list, const Mat4& viewProjection, int width, int height) {
  std::optional<size_t> cover;
  ForEachQuadBackwards(list, [&](const DrawList::Batch& batch, uint32_t first, size_t triangle, bool written) {
    const auto corners = OpaqueCorners(list, batch, first, viewProjection, width, height, written);
    if (corners && Covers(*corners, width, height)) cover = triangle;
    return cover.has_value();
  });
  return cover;
}

std::vector<PixelBox> OpaqueBoxes(const DrawList& list, const Mat4& viewProjection, int width, int height,
                                  int64_t least_area) {
  std::vector<PixelBox> boxes;
  const PixelBox picture{0, 0, width, height};
  ForEachQuadBackwards(list, [&](const DrawList::Batch& batch, uint32_t first, size_t, bool written) {
    if (batch.kind != Brush::kSolid && batch.kind != Brush::kImage) return false;
    const auto corners = OpaqueCorners(list, batch, first, viewProjection, width, height, written);
    if (!corners) return false;
    const PixelBox box = InnerPixels(*corners).Intersection(picture);
    if (box.Area() >= least_area) boxes.push_back(box);
    return false;
  });
  std::ranges::sort(boxes, std::greater{}, &PixelBox::Area);
  if (boxes.size() > kMostOpaqueBoxes) boxes.resize(kMostOpaqueBoxes);
  return boxes;
}

bool DrawRecord::Batch::SameAs(const Batch& other) const {
  // Clips are told apart by what they are, not by their place in the list.
  DrawState mine = state;
  DrawState theirs = other.state;
  mine.clip = theirs.clip = 0;
  return mine == theirs && texture == other.texture && textureVersion == other.textureVersion &&
         maskVersion == other.maskVersion && areaMapVersion == other.areaMapVersion && clip == other.clip;
}

void DrawRecord::Keep(const DrawList& list, Triangles& into) {
  into.vertices.assign(list.Vertices().begin(), list.Vertices().end());
  into.indices.assign(list.Indices().begin(), list.Indices().end());
  into.batches.clear();
  into.batchOf.clear();
  for (const DrawList::Batch& batch : list.Batches()) {
    Batch& kept = into.batches.emplace_back();
    kept.state = batch.state;
    kept.texture = batch.texture;
    kept.textureVersion = batch.texture ? batch.texture->Version() : 0;
    kept.areaMapVersion = batch.state.areaMap ? batch.state.areaMap->Version() : 0;
    if (batch.state.clip >= 0) {
      kept.clip = list.Clip(batch.state.clip);
      kept.maskVersion = kept.clip->mask ? kept.clip->mask->Version() : 0;
    }
    into.batchOf.insert(into.batchOf.end(), batch.indexCount / 3, static_cast<uint32_t>(into.batches.size() - 1));
  }
}

bool DrawRecord::Same(const Triangles& a, size_t i, const Triangles& b, size_t j) {
  if (!a.batches[a.batchOf[i]].SameAs(b.batches[b.batchOf[j]])) return false;
  for (size_t corner = 0; corner < 3; ++corner) {
    const Vertex& one = a.vertices[a.indices[i * 3 + corner]];
    const Vertex& other = b.vertices[b.indices[j * 3 + corner]];
    if (std::memcmp(&one, &other, sizeof(Vertex)) != 0) return false;
  }
  return true;
}

bool DrawRecord::AddBox(const Triangles& triangles, size_t i, Damage& damage) const {
  Vec2 least{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec2 most = -least;
  for (size_t corner = 0; corner < 3; ++corner) {
    const Vec3 position = triangles.vertices[triangles.indices[i * 3 + corner]].position;
    const std::optional<Vec2> pixel = PixelOnTarget(view_.viewProjection, position, view_.width, view_.height);
    if (!pixel) return false;
    least = {std::min(least.x, pixel->x), std::min(least.y, pixel->y)};
    most = {std::max(most.x, pixel->x), std::max(most.y, pixel->y)};
  }
  // A pixel past each edge, for rounding; far outside the picture nothing needs drawing.
  const auto whole = [](float value) { return static_cast<int>(std::clamp(value, -1e6f, 1e6f)); };
  damage.Add({whole(std::floor(least.x)) - 1, whole(std::floor(least.y)) - 1, whole(std::ceil(most.x)) + 1,
              whole(std::ceil(most.y)) + 1});
  return true;
}

void DrawRecord::Update(const DrawList& list, const CameraView& view, Damage& damage, size_t first) {
  Keep(list, next_);
  const size_t old_first = first_;
  const ScopeExit keep([this, &view, first] {
    std::swap(last_, next_);
    view_ = view;
    first_ = first;
    known_ = true;
  });
  if (!known_ || !(view == view_)) return damage.AddAll();

  // Both counted from their first seen triangle.
  const Triangles& before = last_;
  const Triangles& now = next_;
  const size_t old_count = before.Count() - std::min(old_first, before.Count());
  const size_t new_count = now.Count() - std::min(first, now.Count());
  const auto same = [&](size_t i, size_t j) { return Same(before, old_first + i, now, first + j); };
  const auto add = [this, &damage](const Triangles& triangles, size_t i) {
    if (!AddBox(triangles, i, damage)) damage.AddAll();
  };
  if (old_count == new_count) {
    for (size_t i = 0; i < new_count && !damage.IsWhole(); ++i) {
      if (same(i, i)) continue;
      add(before, old_first + i);
      add(now, first + i);
    }
    return;
  }
  // Triangles came or went: what lies between the common start and the common end changed.
  const size_t shorter = std::min(old_count, new_count);
  size_t start = 0;
  while (start < shorter && same(start, start)) ++start;
  size_t end = 0;
  while (end < shorter - start && same(old_count - 1 - end, new_count - 1 - end)) ++end;
  for (size_t i = start; i < old_count - end && !damage.IsWhole(); ++i) add(before, old_first + i);
  for (size_t i = start; i < new_count - end && !damage.IsWhole(); ++i) add(now, first + i);
}
