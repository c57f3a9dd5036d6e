#include <GLES3/gl3.h>

#include "platform/render/gl/gl_device/program.h"

namespace {

void Switch(GLenum feature, bool on) { on ? glEnable(feature) : glDisable(feature); }

// The pixels that the triangles of a batch may touch, with `margin` more all round; none where a corner lies behind
// the eye. Without a margin it holds every pixel whose centre a triangle covers, which are all that it draws.
std::optional<PixelBox> BoundsOf(const DrawList& list, size_t begin, size_t end, const Mat4& viewProjection, int width,
                                 int height, int margin = 1) {
  Vec2 least{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec2 most = -least;
  const std::span<const Vertex> vertices = list.Vertices();
  for (uint32_t index : list.Indices().subspan(begin, end - begin)) {
    const std::optional<Vec2> pixel = PixelOnTarget(viewProjection, vertices[index].position, width, height);
    if (!pixel) return std::nullopt;
    least = {std::min(least.x, pixel->x), std::min(least.y, pixel->y)};
    most = {std::max(most.x, pixel->x), std::max(most.y, pixel->y)};
  }
  const auto whole = [](float value) { return static_cast<int>(std::clamp(value, -1e6f, 1e6f)); };
  return PixelBox{whole(std::floor(least.x)) - margin, whole(std::floor(least.y)) - margin,
                  whole(std::ceil(most.x)) + margin, whole(std::ceil(most.y)) + margin};
}

// Whether the triangles of a batch from index `begin` to `end` draw nothing but opaque pixels, so that drawing them
// without blending gives the same picture. A software rasteriser then reads back none of the pixels under them and,
// where one covers a whole tile of the picture, drops what it had still to draw there.
bool DrawsOpaque(const DrawList& list, const DrawList::Batch& batch, size_t begin, size_t end, const Surface& target) {
  if (batch.state.clip >= 0) return false;
  const bool image = batch.kind == Brush::kImage && batch.texture && batch.texture != &target;
  if (batch.kind != Brush::kSolid && !image) return false;
  Vec2 least{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec2 most = -least;
  const std::span<const Vertex> vertices = list.Vertices();
  for (uint32_t index : list.Indices().subspan(begin, end - begin)) {
    const Vertex& corner = vertices[index];
    if (corner.color.a != 255 || corner.look.additive != 0) return false;
    least = {std::min(least.x, corner.uv.x), std::min(least.y, corner.uv.y)};
    most = {std::max(most.x, corner.uv.x), std::max(most.y, corner.uv.y)};
  }
  return !image || batch.state.opaquePicture || batch.texture->IsOpaqueBetween(least, most);
}

// Whether the triangles leave every pixel as it was: each of their corners is wholly transparent, and a triangle that
// writes depth throws away its transparent pixels.
bool DrawsNothing(const DrawList& list, size_t begin, size_t end) {
  const std::span<const Vertex> vertices = list.Vertices();
  return std::ranges::all_of(list.Indices().subspan(begin, end - begin),
                             [&](uint32_t index) { return vertices[index].color.a == 0; });
}

void CutTo(const PixelBox& box) { glScissor(box.left, box.bottom, box.right - box.left, box.top - box.bottom); }

// Runs `draw` once for each box, cut to it, or once uncut where there are none.
template <typename Draw>
void InBoxes(std::span<const PixelBox> boxes, Draw&& draw) {
  if (boxes.empty()) return draw();
  glEnable(GL_SCISSOR_TEST);
  for (const PixelBox& box : boxes) {
    CutTo(box);
    draw();
  }
  glDisable(GL_SCISSOR_TEST);
}

double PixelsIn(const Surface& target, std::span<const PixelBox> boxes) {
  if (boxes.empty()) return static_cast<double>(target.Width()) * target.Height();
  double pixels = 0;
  for (const PixelBox& box : boxes) pixels += static_cast<double>(box.Area());
  return pixels;
}

}  // namespace

void GlDevice::Clear(Surface& target, const Color& color, std::span<const PixelBox> boxes) {
  const DriverCall call(*this);
  BindTarget(target);
  glClearColor(color.r * color.a, color.g * color.a, color.b * color.a, color.a);
  InBoxes(boxes, [] { glClear(GL_COLOR_BUFFER_BIT); });
  ++counts.passes;
  counts.passPixels += PixelsIn(target, boxes);
}

void GlDevice::UseState(const DrawList& list, const DrawState& state, Program& program) {
  Switch(GL_DEPTH_TEST, state.depth != DepthUse::Ignore);
  Switch(GL_CULL_FACE, state.cullBack);
  glDepthMask(state.depth == DepthUse::Write);
  if (state.areaMap) {
    Bind(*state.areaMap, kAreaUnit);
    glUniform2f(program.Uniform("areaLimits"), state.areaLimits.x, state.areaLimits.y);
  }
  if (state.clip < 0) return;
  const ClipState& clip = list.Clip(state.clip);
  glUniform4fv(program.Uniform("clipX"), ClipState::kMaxDepth, clip.x[0].data());
  glUniform4fv(program.Uniform("clipY"), ClipState::kMaxDepth, clip.y[0].data());
  glUniform2fv(program.Uniform("clipSharpness"), ClipState::kMaxDepth, clip.sharpness[0].data());
  glUniform4fv(program.Uniform("maskU"), 1, clip.maskU.data());
  // A mask on a page that has not yet grown to all its rows is read as the picture is: its coordinates count the
  // rows that the page stands for, and the texture holds fewer.
  ClipState::Plane maskV = clip.maskV;
  if (clip.mask) {
    const float rows = static_cast<float>(clip.mask->UvRows()) / static_cast<float>(clip.mask->Height());
    for (float& part : maskV) part *= rows;
  }
  glUniform4fv(program.Uniform("maskV"), 1, maskV.data());
  Bind(clip.mask ? *clip.mask : *white_, kMaskUnit);
}

void CutsOf(std::span<const PixelBox> boxes, const std::optional<PixelBox>& bounds, std::vector<PixelBox>& cuts) {
  cuts.clear();
  PixelBox around;
  int64_t area = 0;
  for (const PixelBox& box : boxes) {
    const PixelBox part = bounds ? box.Intersection(*bounds) : box;
    if (part.IsEmpty()) continue;
    cuts.push_back(part);
    around = around.Union(part);
    area += part.Area();
  }
  // Parts of boxes that never overlap fill the box around them exactly when their areas add up to its own.
  if (cuts.size() > 1 && area == around.Area()) cuts.assign(1, around);
}

void GlDevice::Draw(Surface& target, const DrawList& list, const Mat4& viewProjection, Surface& glyphs,
                    float glyphFieldPerUv, std::span<const PixelBox> boxes, size_t firstTriangle) {
  if (list.Batches().empty()) return;
  const DriverCall call(*this);
  const size_t firstIndex = firstTriangle * 3;
  Plan(list, viewProjection, target, boxes, firstIndex);
  Send(target, list, viewProjection, glyphs, glyphFieldPerUv, boxes, firstIndex);
}

void GlDevice::DrawKept(Surface& target, const DrawList& list, const Mat4& viewProjection, Surface& glyphs,
                        float glyphFieldPerUv) {
  if (list.Batches().empty()) return;
  const DriverCall call(*this);
  Plan(list, viewProjection, target, {}, 0);
  JoinApart(list, viewProjection, target);
  Send(target, list, viewProjection, glyphs, glyphFieldPerUv, {}, 0);
}

void GlDevice::Send(Surface& target, const DrawList& list, const Mat4& viewProjection, Surface& glyphs,
                    float glyphFieldPerUv, std::span<const PixelBox> boxes, size_t firstIndex) {
  const bool withDepth = std::ranges::any_of(
      list.Batches(), [](const DrawList::Batch& batch) { return batch.state.depth != DepthUse::Ignore; });
  BindTarget(target, withDepth);
  if (withDepth) {
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glBindVertexArray(batchLayout_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Vertices().size_bytes()), list.Vertices().data(),
               GL_STREAM_DRAW);
  const std::span<const uint32_t> indices = list.Indices();
  if (cutIndices_.empty()) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size_bytes()), indices.data(),
                 GL_STREAM_DRAW);
  } else {
    const std::span<const uint32_t> more = cutIndices_;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size_bytes() + more.size_bytes()), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indices.size_bytes()), indices.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(indices.size_bytes()),
                    static_cast<GLsizeiptr>(more.size_bytes()), more.data());
  }
  Bind(glyphs, kGlyphUnit);

  // Cutting is switched on once for the whole list: a software rasteriser takes each switch for a new state of its
  // pipeline, which the main thread sets up again.
  drawing_ = {.target = &target,
              .viewProjection = &viewProjection,
              .glyphFieldPerUv = glyphFieldPerUv,
              .glyphRowScale = static_cast<float>(glyphs.UvRows()) / static_cast<float>(glyphs.Height()),
              .cutting = !boxes.empty()};
  if (drawing_.cutting) glEnable(GL_SCISSOR_TEST);
  for (const Planned& planned : plan_) DrawBatch(list, planned);
  if (drawing_.cutting) glDisable(GL_SCISSOR_TEST);
  if (countPixels) CountDrawn(list, viewProjection, target, boxes, firstIndex);
}

void GlDevice::Plan(const DrawList& list, const Mat4& viewProjection, const Surface& target,
                    std::span<const PixelBox> boxes, size_t firstIndex) {
  plan_.clear();
  cuts_.clear();
  cutIndices_.clear();
  unblended_.clear();
  for (const DrawList::Batch& batch : list.Batches()) {
    const size_t begin = std::max<size_t>(batch.firstIndex, firstIndex);
    const size_t end = batch.firstIndex + batch.indexCount;
    if (begin >= end || DrawsNothing(list, begin, end)) continue;
    Planned planned{.batch = &batch, .indices = {begin, end}, .firstCut = cuts_.size()};
    if (boxes.empty()) {
      // One that lies wholly off the picture, as a panel slid away does, is sent no more than one outside every box.
      const std::optional<PixelBox> bounds = BoundsOf(list, begin, end, viewProjection, target.width_, target.height_);
      if (bounds && !bounds->Overlaps({0, 0, target.width_, target.height_})) continue;
      cuts_.push_back({.indices = planned.indices});
    } else {
      CutsOf(boxes, BoundsOf(list, begin, end, viewProjection, target.width_, target.height_), parts_);
      CutBatch(list, planned.indices, viewProjection, target);
    }
    planned.cuts = cuts_.size() - planned.firstCut;
    // A batch that misses every box changes no state: the main thread pays for each change, drawn or not.
    if (planned.cuts == 0) continue;
    planned.blend = blendEverything || !DrawsOpaque(list, batch, begin, end, target);
    if (!planned.blend && countPixels) unblended_.push_back(planned.indices);
    plan_.push_back(planned);
  }
}

void GlDevice::JoinApart(const DrawList& list, const Mat4& viewProjection, const Surface& target) {
  batchBounds_.clear();
  for (const Planned& planned : plan_) {
    batchBounds_.push_back(
        BoundsOf(list, planned.indices.begin, planned.indices.end, viewProjection, target.width_, target.height_, 0));
  }
  const auto picture = [&](const Planned& planned) -> const Surface* {
    const Surface* texture = planned.batch->texture;
    return texture && texture != &target ? texture : white_.get();
  };
  const auto alike = [&](const Planned& one, const Planned& other) {
    return one.batch->state == other.batch->state && one.batch->kind == other.batch->kind &&
           picture(one) == picture(other) && one.blend == other.blend;
  };
  const auto touch = [](const std::optional<PixelBox>& one, const std::optional<PixelBox>& other) {
    return !one || !other || one->Overlaps(*other);  // a corner behind the eye may reach anywhere
  };
  // The batches of each call, in the order of the list; a call draws them one after another.
  std::vector<std::vector<size_t>> calls;
  for (size_t batch = 0; batch < plan_.size(); ++batch) {
    std::vector<size_t>* joins = nullptr;
    // The earliest call that it may join, so that like parts of things drawn apart, each drawn in the same order, go
    // into the same calls.
    for (auto earlier = calls.rbegin(); earlier != calls.rend(); ++earlier) {
      if (alike(plan_[earlier->front()], plan_[batch])) joins = &*earlier;
      if (std::ranges::any_of(*earlier, [&](size_t other) { return touch(batchBounds_[other], batchBounds_[batch]); }))
        break;
    }
    if (joins) {
      joins->push_back(batch);
    } else {
      calls.push_back({batch});
    }
  }

  std::vector<Planned> joined;
  cuts_.clear();
  const std::span<const uint32_t> all = list.Indices();
  for (const std::vector<size_t>& batches : calls) {
    Planned planned = plan_[batches.front()];
    planned.firstCut = cuts_.size();
    planned.cuts = 1;
    if (batches.size() == 1) {
      cuts_.push_back({.indices = planned.indices});
    } else {
      const size_t start = cutIndices_.size();
      for (size_t batch : batches) {
        const IndexRange& range = plan_[batch].indices;
        cutIndices_.insert(cutIndices_.end(), all.begin() + static_cast<ptrdiff_t>(range.begin),
                           all.begin() + static_cast<ptrdiff_t>(range.end));
      }
      cuts_.push_back({.indices = {all.size() + start, all.size() + cutIndices_.size()}});
    }
    joined.push_back(planned);
  }
  plan_ = std::move(joined);
}

void GlDevice::CutBatch(const DrawList& list, IndexRange indices, const Mat4& viewProjection, const Surface& target) {
  if (parts_.size() == 1) {
    cuts_.push_back({parts_.front(), indices});
    return;
  }
  // The driver passes every corner of a call through its vertex stage, however few of their pixels the call's box
  // lets through, so each part draws only the triangles that may reach into it.
  triangleBounds_.clear();
  for (size_t i = indices.begin; i + 3 <= indices.end; i += 3) {
    triangleBounds_.push_back(BoundsOf(list, i, i + 3, viewProjection, target.width_, target.height_));
  }
  const std::span<const uint32_t> all = list.Indices();
  const size_t count = indices.end - indices.begin;
  for (const PixelBox& part : parts_) {
    const size_t start = cutIndices_.size();
    for (size_t triangle = 0; triangle < triangleBounds_.size(); ++triangle) {
      const std::optional<PixelBox>& bounds = triangleBounds_[triangle];
      if (bounds && !bounds->Overlaps(part)) continue;
      const auto corners = all.subspan(indices.begin + triangle * 3, 3);
      cutIndices_.insert(cutIndices_.end(), corners.begin(), corners.end());
    }
    const size_t kept = cutIndices_.size() - start;
    if (kept == 0) continue;
    if (kept == count) {
      cutIndices_.resize(start);
      cuts_.push_back({part, indices});
    } else {
      cuts_.push_back({part, {all.size() + start, all.size() + start + kept}});
    }
  }
}

void GlDevice::DrawBatch(const DrawList& list, const Planned& planned) {
  const DrawList::Batch& batch = *planned.batch;
  Surface& target = *drawing_.target;
  if (planned.blend != drawing_.blending) {
    Switch(GL_BLEND, planned.blend);
    drawing_.blending = planned.blend;
  }
  Program& program = BatchProgram(batch);
  if (&program != drawing_.program) {
    drawing_.program = &program;
    ++counts.programChanges;
    program.Use();
    glUniformMatrix4fv(program.Uniform("viewProjection"), 1, GL_FALSE, drawing_.viewProjection->m);
    glUniform1f(program.Uniform("glyphFieldPerUv"), drawing_.glyphFieldPerUv);
    glUniform2f(program.Uniform("glyphScale"), 1, drawing_.glyphRowScale);
  }
  UseState(list, batch.state, program);
  Surface& picture = batch.texture && batch.texture != &target ? *batch.texture : *white_;
  Bind(picture, kPictureUnit);
  program.ScalePicture(picture);
  for (const Cut& cut : std::span(cuts_).subspan(planned.firstCut, planned.cuts)) {
    if (drawing_.cutting) CutTo(cut.box);
    const size_t corners = cut.indices.end - cut.indices.begin;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(corners), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(cut.indices.begin * sizeof(uint32_t)));
    ++counts.drawCalls;
    counts.drawnCorners += static_cast<int64_t>(corners);
  }
}

void GlDevice::RunPass(Program& program, Surface& source, Surface& target, std::span<const PixelBox> boxes) {
  program.Use();
  BindTarget(target);
  Bind(source, kPictureUnit);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyLayout_);
  InBoxes(boxes, [] { glDrawArrays(GL_TRIANGLES, 0, 3); });
  ++counts.passes;
  counts.passPixels += PixelsIn(target, boxes);
}
