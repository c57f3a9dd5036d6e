/*
 * Draws triangle lists and full-picture passes into surfaces with OpenGL ES 3, and reads or copies
 * the results out. Draw uploads a whole list, then for each batch picks a program, sets its state
 * and textures and draws inside the given boxes. Surfaces carry their own GL names: Bind makes or
 * refreshes a texture when it is used, and BindTarget builds the framebuffer on top of it. Names
 * belong to one device, which its serial marks. Colours in targets are premultiplied by alpha, and
 * Read undoes that.
 */
#include "platform/render/gl/gl_device.h"

#include <GLES3/gl3.h>
#include <time.h>

#include "platform/render/gl/shader_sources.h"

namespace {

enum TextureUnit { kPictureUnit, kGlyphUnit, kMaskUnit, kAreaUnit };

int lastSerial = 0;
int currentSerial = 0;  // 0 without a device.

GLuint Compile(GLenum stage, const std::string& switches, const char* body) {
  const GLuint shader = glCreateShader(stage);
  const char* parts[] = {"#version 300 es\n", switches.c_str(), body};
  glShaderSource(shader, 3, parts, nullptr);
  glCompileShader(shader);
  GLint compiled = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (!compiled) {
    char log[1024] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw std::runtime_error(std::string("A shader does not compile: ") + log);
  }
  return shader;
}

// Writes into the vertex array that is bound and takes its data from the buffer bound to
// GL_ARRAY_BUFFER, so both must be bound before. With `normalized`, bytes 0 to 255 reach the
// shader as 0 to 1.
void Attribute(GLuint location, GLint size, GLenum type, bool normalized, size_t offset) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, size, type, normalized, sizeof(Vertex), reinterpret_cast<const void*>(offset));
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void Switch(GLenum feature, bool on) { on ? glEnable(feature) : glDisable(feature); }

// The area in pixels of the part of a triangle that lies inside a box of its target, sized `width` by `height`; one
// with a corner behind the eye counts nothing.
double PixelArea(const Mat4& viewProjection, std::array<Vec3, 3> corners, int width, int height, const PixelBox& box) {
  std::vector<Vec2> polygon;
  for (const Vec3& corner : corners) {
    const std::optional<Vec2> pixel = PixelOnTarget(viewProjection, corner, width, height);
    if (!pixel) return 0;
    polygon.push_back(*pixel);
  }
  // Cut by each side of the box in turn: left, bottom, right, top.
  for (int side = 0; side < 4 && !polygon.empty(); ++side) {
    const bool vertical = side % 2 == 1;
    const auto edge = static_cast<float>(std::array{box.left, box.bottom, box.right, box.top}[side]);
    const auto inside = [&](Vec2 point) {
      return side < 2 ? (vertical ? point.y : point.x) >= edge : (vertical ? point.y : point.x) <= edge;
    };
    std::vector<Vec2> kept;
    for (size_t i = 0; i < polygon.size(); ++i) {
      const Vec2 from = polygon[i];
      const Vec2 to = polygon[(i + 1) % polygon.size()];
      if (inside(from)) kept.push_back(from);
      if (inside(from) == inside(to)) continue;
      const float a = vertical ? from.y : from.x;
      const float b = vertical ? to.y : to.x;
      // The two ends lie on different sides of the edge here, so b - a is not 0. With the edge at
      // 10, from.x 4 and to.x 16 give (10 - 4) / (16 - 4) = 0.5, the middle.
      kept.push_back(from + (to - from) * ((edge - a) / (b - a)));
    }
    polygon = std::move(kept);
  }
  // The shoelace sum is twice the signed area; its sign follows the winding, hence the abs. For
  // (0,0), (10,0), (0,10) the terms are 0, 100 and 0, so the area is 50. A polygon cut away
  // altogether gives 0.
  double twice = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vec2 from = polygon[i];
    const Vec2 to = polygon[(i + 1) % polygon.size()];
    twice += static_cast<double>(from.x) * to.y - static_cast<double>(to.x) * from.y;
  }
  return std::abs(twice) / 2;
}

// The pixels that the triangles of a batch may touch; none where a corner lies behind the eye.
std::optional<PixelBox> BoundsOf(const DrawList& list, size_t begin, size_t end, const Mat4& viewProjection, int width,
                                 int height) {
  Vec2 least{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec2 most = -least;
  const std::span<const Vertex> vertices = list.Vertices();
  for (uint32_t index : list.Indices().subspan(begin, end - begin)) {
    const std::optional<Vec2> pixel = PixelOnTarget(viewProjection, vertices[index].position, width, height);
    // A corner behind the eye has no place on the target; without bounds, InBoxes then leaves out
    // no box.
    if (!pixel) return std::nullopt;
    least = {std::min(least.x, pixel->x), std::min(least.y, pixel->y)};
    most = {std::max(most.x, pixel->x), std::max(most.y, pixel->y)};
  }
  const auto whole = [](float value) { return static_cast<int>(std::clamp(value, -1e6f, 1e6f)); };
  // Rounded outwards with a pixel to spare, as bounds too small would lose changed pixels: 10.4 to
  // 20.2 becomes 9 to 22.
  return PixelBox{whole(std::floor(least.x)) - 1, whole(std::floor(least.y)) - 1, whole(std::ceil(most.x)) + 1,
                  whole(std::ceil(most.y)) + 1};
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
    // Colours are blended between corners, so one corner short of full alpha is enough to need
    // blending.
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

// Runs `draw` once for each box, cut to it, or once uncut where there are none.
// Boxes that miss `bounds` are left out.
template <typename Draw>
void InBoxes(std::span<const PixelBox> boxes, Draw&& draw, std::optional<PixelBox> bounds = std::nullopt) {
  if (boxes.empty()) return draw();
  glEnable(GL_SCISSOR_TEST);
  for (const PixelBox& box : boxes) {
    if (bounds && !bounds->Overlaps(box)) continue;
    glScissor(box.left, box.bottom, box.right - box.left, box.top - box.bottom);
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

// Takes a point to pixels of a target. The matrix is stored by columns, so m[3], m[7], m[11] and
// m[15] form the row that gives w. On 800 by 600, a point at x 0 and y 0.5 after the division
// lands at (0 + 1) / 2 * 800 = 400 and (1 - 0.5) / 2 * 600 = 150.
std::optional<Vec2> PixelOnTarget(const Mat4& viewProjection, Vec3 point, int width, int height) {
  const float* m = viewProjection.m;
  const Vec3 p = point;
  const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Written as a negation so that a NaN is turned away too, along with points at or behind the
  // eye.
  if (!(w > 1e-6f)) return std::nullopt;
  // Targets are drawn upside down, so that their first row is the top of the picture.
  const Vec2 pixel{((m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w + 1) / 2 * static_cast<float>(width),
                   (1 - (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w) / 2 * static_cast<float>(height)};
  if (!std::isfinite(pixel.x) || !std::isfinite(pixel.y)) return std::nullopt;
  return pixel;
}

// Adds up triangle areas, not distinct pixels: where two triangles overlap, both count.
// `unblended` must be in rising order without overlaps, since one pointer moves along it with the
// triangles and starts over for each box. With a range of 6 to 12, the triangles at 6 and 9 count
// as unblended, and at 12 the pointer moves on.
void CountCovered(const DrawList& list, const Mat4& viewProjection, int width, int height,
                  std::span<const PixelBox> boxes, size_t firstIndex, DeviceCounts& counts,
                  std::span<const IndexRange> unblended) {
  const std::span<const Vertex> vertices = list.Vertices();
  const std::span<const uint32_t> indices = list.Indices();
  const PixelBox whole{0, 0, width, height};
  for (const PixelBox& box : boxes.empty() ? std::span(&whole, 1) : boxes) {
    const IndexRange* range = unblended.data();
    const IndexRange* const last = range + unblended.size();
    for (size_t i = firstIndex; i + 2 < indices.size(); i += 3) {
      const Vertex& corner = vertices[indices[i]];
      const double area = PixelArea(
          viewProjection, {corner.position, vertices[indices[i + 1]].position, vertices[indices[i + 2]].position},
          width, height, box);
      counts.coveredPixels += area;
      counts.coveredByBrush.at(corner.kind) += area;
      while (range != last && range->end <= i) ++range;
      if (range != last && range->begin <= i) counts.unblendedPixels += area;
    }
  }
}

// Owns one linked program of the device's context. Compiling and linking throw with the driver's
// log. The samplers are set here once, as a program keeps its uniforms.
class GlDevice::Program {
 public:
  Program(const char* vertexSource, const char* fragmentSource, const std::string& switches = "")
      : name_(glCreateProgram()) {
    for (GLuint shader :
         {Compile(GL_VERTEX_SHADER, switches, vertexSource), Compile(GL_FRAGMENT_SHADER, switches, fragmentSource)}) {
      glAttachShader(name_, shader);
      glDeleteShader(shader);
    }
    glLinkProgram(name_);
    GLint linked = 0;
    glGetProgramiv(name_, GL_LINK_STATUS, &linked);
    if (!linked) {
      char log[1024] = "";
      glGetProgramInfoLog(name_, sizeof log, nullptr, log);
      throw std::runtime_error(std::string("A shader does not link: ") + log);
    }
    Use();
    glUniform1i(Uniform("picture"), kPictureUnit);
    glUniform1i(Uniform("glyphs"), kGlyphUnit);
    glUniform1i(Uniform("mask"), kMaskUnit);
    glUniform1i(Uniform("areas"), kAreaUnit);
  }
  ~Program() { glDeleteProgram(name_); }

  void Use() const { glUseProgram(name_); }
  // Gives -1 for a uniform that the program lacks or that its switches compiled out; glUniform
  // calls ignore that location, so callers need not ask first.
  GLint Uniform(const char* name) const { return glGetUniformLocation(name_, name); }

 private:
  GLuint name_;
};

// Only the outermost call on a device starts the clock, so a call made within another is not timed
// twice.
GlDevice::DriverCall::DriverCall(GlDevice& device) : device_(device) {
  if (device_.callDepth_++ == 0 && device_.countTime) start_ = ThreadSeconds();
}

GlDevice::DriverCall::~DriverCall() {
  --device_.callDepth_;
  if (start_ >= 0) device_.counts.driverSeconds += ThreadSeconds() - start_;
}

GlDevice::GlDevice() : serial_(++lastSerial) {
  blur_ = std::make_unique<Program>(kPassVertexShader, kBlurFragmentShader);
  grade_ = std::make_unique<Program>(kPassVertexShader, kGradeFragmentShader);
  // Set only after both programs have compiled: when one throws, the destructor does not run and
  // could not set this back to 0.
  currentSerial = serial_;

  glGenVertexArrays(1, &emptyLayout_);
  glGenVertexArrays(1, &batchLayout_);
  glGenBuffers(1, &vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);
  glBindVertexArray(batchLayout_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  // The vertex array remembers this index buffer but not the GL_ARRAY_BUFFER binding, which is why
  // Draw binds the vertex buffer again and not this one.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  Attribute(0, 3, GL_FLOAT, false, offsetof(Vertex, position));
  Attribute(1, 2, GL_FLOAT, false, offsetof(Vertex, uv));
  Attribute(2, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, color));
  Attribute(3, 4, GL_FLOAT, false, offsetof(Vertex, shape));
  Attribute(4, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, look.tone));
  Attribute(5, 3, GL_UNSIGNED_BYTE, false, offsetof(Vertex, look.lift));

  // Rows of pixels are packed without gaps. At the default of 4, a one-channel surface 5 pixels
  // wide would be read at 8 bytes a row.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // For colours already multiplied by their alpha: half-transparent red (0.5, 0, 0, 0.5) over
  // white gives (1, 0.5, 0.5).
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CCW);  // Faces are clockwise on screen, and targets are drawn upside down.

  const uint8_t white[] = {255, 255, 255, 255};
  white_ = std::make_unique<Surface>(1, 1);
  white_->Write(0, 0, 1, 1, white);
}

// Textures and buffers go with the context.
GlDevice::~GlDevice() { currentSerial = 0; }

// GL names mean something only in the context that made them. A surface that outlives its device
// must not delete them, as a later device may have given the same numbers to others. GL ignores
// names of 0, so a surface without a framebuffer or depth buffer needs no test.
void GlDevice::Release(Surface& surface) {
  if (currentSerial == 0 || surface.device_ != currentSerial) return;
  glDeleteFramebuffers(1, &surface.framebuffer_);
  glDeleteRenderbuffers(1, &surface.depthBuffer_);
  glDeleteTextures(1, &surface.texture_);
}

void GlDevice::Bind(Surface& surface, int unit) {
  const bool gray = surface.channels_ == 1;
  const GLenum format = gray ? GL_RED : GL_RGBA;
  const bool fresh = surface.device_ != serial_;
  glActiveTexture(GL_TEXTURE0 + unit);
  if (fresh) {
    surface.device_ = serial_;
    surface.framebuffer_ = surface.depthBuffer_ = 0;
    glGenTextures(1, &surface.texture_);
  }
  glBindTexture(GL_TEXTURE_2D, surface.texture_);
  ++counts.textureChanges;
  if (!fresh && surface.dirtyEnd_ <= surface.dirtyBegin_) return;
  counts.uploadedBytes += static_cast<int64_t>(fresh ? surface.height_ : surface.dirtyEnd_ - surface.dirtyBegin_) *
                          surface.width_ * surface.channels_;

  if (fresh) {
    // Without data, glTexImage2D leaves a texture's contents undefined, so a surface that has no
    // pixels starts from zeros.
    const std::vector<uint8_t> blank(
        surface.pixels_.empty() ? static_cast<size_t>(surface.width_) * surface.height_ * surface.channels_ : 0);
    glTexImage2D(GL_TEXTURE_2D, 0, gray ? GL_R8 : GL_RGBA8, surface.width_, surface.height_, 0, format,
                 GL_UNSIGNED_BYTE, blank.empty() ? surface.pixels_.data() : blank.data());
    const GLint filter = surface.smooth ? GL_LINEAR : GL_NEAREST;
    const GLint wrap = surface.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, surface.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  } else {
    const size_t offset = static_cast<size_t>(surface.dirtyBegin_) * surface.width_ * surface.channels_;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, surface.dirtyBegin_, surface.width_, surface.dirtyEnd_ - surface.dirtyBegin_,
                    format, GL_UNSIGNED_BYTE, surface.pixels_.data() + offset);
  }
  // Needed after every upload, or the smaller levels would still show the old picture.
  if (surface.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  surface.dirtyBegin_ = surface.dirtyEnd_ = 0;
}

// Makes `target` what is drawn to, creating its framebuffer on first use and a depth buffer when
// one is first asked for. It leaves white_ on the picture unit, so the caller binds its own
// picture afterwards.
void GlDevice::BindTarget(Surface& target, bool withDepth) {
  target.version_ = Surface::NextVersion();  // whatever is drawn next changes it
  Bind(target, kPictureUnit);
  Bind(*white_, kPictureUnit);  // A texture may not be read while it is drawn to.
  if (!target.framebuffer_) {
    glGenFramebuffers(1, &target.framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture_, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer_);
  if (withDepth && !target.depthBuffer_) {
    glGenRenderbuffers(1, &target.depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, target.width_, target.height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depthBuffer_);
  }
  glViewport(0, 0, target.width_, target.height_);
}

void GlDevice::Clear(Surface& target, const Color& color, std::span<const PixelBox> boxes) {
  const DriverCall call(*this);
  BindTarget(target);
  glClearColor(color.r * color.a, color.g * color.a, color.b * color.a, color.a);
  InBoxes(boxes, [] { glClear(GL_COLOR_BUFFER_BIT); });
  ++counts.passes;
  counts.passPixels += PixelsIn(target, boxes);
}

// Gives the program for a batch's switches and brush, compiling it the first time. The switches
// add 1, 2, 4 and 8 to the key and the brush counts in 16s: a clipped batch with mipmaps and kind
// 2 gets 1 + 8 + 32 = 41. A new switch needs a place of its own in the key.
GlDevice::Program& GlDevice::BatchProgram(const DrawList::Batch& batch) {
  const DrawState& state = batch.state;
  const bool clipped = state.clip >= 0;
  const bool cutout = state.depth == DepthUse::Write;
  const bool areas = state.areaMap != nullptr;
  const bool mipmaps = batch.texture && batch.texture->mipmaps;
  std::unique_ptr<Program>& program =
      batchPrograms_.at(clipped + 2 * cutout + 4 * areas + 8 * mipmaps + 16 * batch.kind);
  if (!program) {
    const std::string switches = std::string(clipped ? "#define CLIPPED\n" : "") + (cutout ? "#define CUTOUT\n" : "") +
                                 (areas ? "#define AREAS\n" : "") + (mipmaps ? "#define MIPMAPS\n" : "") +
                                 Format("#define KIND {0}\n", batch.kind);
    program = std::make_unique<Program>(kBatchVertexShader, kBatchFragmentShader, switches);
  }
  return *program;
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
  glUniform4fv(program.Uniform("maskV"), 1, clip.maskV.data());
  Bind(clip.mask ? *clip.mask : *white_, kMaskUnit);
}

void GlDevice::Draw(Surface& target, const DrawList& list, const Mat4& viewProjection, Surface& glyphs,
                    float glyphFieldPerUv, std::span<const PixelBox> boxes, size_t firstTriangle) {
  if (list.Batches().empty()) return;
  const DriverCall call(*this);
  const bool withDepth = std::ranges::any_of(
      list.Batches(), [](const DrawList::Batch& batch) { return batch.state.depth != DepthUse::Ignore; });
  BindTarget(target, withDepth);
  if (withDepth) {
    // glClear obeys the depth mask, which the last batch drawn may have left off. Depth is cleared
    // over the whole target, as it is not carried from one Draw to the next.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glBindVertexArray(batchLayout_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Vertices().size_bytes()), list.Vertices().data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Indices().size_bytes()), list.Indices().data(),
               GL_STREAM_DRAW);
  Bind(glyphs, kGlyphUnit);

  const Program* inUse = nullptr;
  // Empty at first, which differs from both true and false, so the first batch drawn sets blending
  // whatever went before.
  std::optional<bool> blending;
  unblended_.clear();
  const size_t firstIndex = firstTriangle * 3;
  for (const DrawList::Batch& batch : list.Batches()) {
    // Drops what lies before firstTriangle: at 10, the first index is 30, so a batch of 0 to 24 is
    // skipped and one of 24 to 48 starts at 30.
    const size_t begin = std::max<size_t>(batch.firstIndex, firstIndex);
    const size_t end = batch.firstIndex + batch.indexCount;
    if (begin >= end || DrawsNothing(list, begin, end)) continue;
    const bool blend = blendEverything || !DrawsOpaque(list, batch, begin, end, target);
    if (blend != blending) {
      Switch(GL_BLEND, blend);
      blending = blend;
    }
    if (!blend && countPixels) unblended_.push_back({begin, end});
    Program& program = BatchProgram(batch);
    // Both uniforms are set again at each change of program, as the program may still hold those
    // of an earlier Draw. One that BatchProgram has just made counts as a change.
    if (&program != inUse) {
      inUse = &program;
      ++counts.programChanges;
      program.Use();
      glUniformMatrix4fv(program.Uniform("viewProjection"), 1, GL_FALSE, viewProjection.m);
      glUniform1f(program.Uniform("glyphFieldPerUv"), glyphFieldPerUv);
    }
    UseState(list, batch.state, program);
    Bind(batch.texture && batch.texture != &target ? *batch.texture : *white_, kPictureUnit);
    const auto draw = [&] {
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(end - begin), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(begin * sizeof(uint32_t)));
      ++counts.drawCalls;
    };
    if (boxes.empty()) {
      draw();
    } else {
      InBoxes(boxes, draw, BoundsOf(list, begin, end, viewProjection, target.width_, target.height_));
    }
  }
  if (!countPixels) return;
  const double start = countTime ? ThreadSeconds() : 0;
  CountCovered(list, viewProjection, target.width_, target.height_, boxes, firstIndex, counts, unblended_);
  if (countTime) counts.countingSeconds += ThreadSeconds() - start;
}

void GlDevice::RunPass(Program& program, Surface& source, Surface& target, std::span<const PixelBox> boxes) {
  program.Use();
  BindTarget(target);
  // Has to follow BindTarget, which leaves white_ on this unit.
  Bind(source, kPictureUnit);
  // A Draw before may have left these on; a pass replaces pixels and blends with nothing.
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyLayout_);
  InBoxes(boxes, [] { glDrawArrays(GL_TRIANGLES, 0, 3); });
  ++counts.passes;
  counts.passPixels += PixelsIn(target, boxes);
}

// Surfaces are kept between calls and made anew only when the size changes, so they still hold the
// last user's pixels. Sizes below 1 compare as 1: a target 3 wide has a quarter of 3 / 4 = 0.
Surface& GlDevice::Scratch(size_t slot, int width, int height) {
  std::unique_ptr<Surface>& surface = scratch_[slot];
  if (!surface || surface->Width() != std::max(width, 1) || surface->Height() != std::max(height, 1)) {
    surface = std::make_unique<Surface>(width, height);
  }
  return *surface;
}

void GlDevice::Copy(Surface& from, Surface& to, std::span<const PixelBox> boxes) {
  const DriverCall call(*this);
  grade_->Use();
  glUniform2f(grade_->Uniform("grade"), 1, 0);
  RunPass(*grade_, from, to, boxes);
}

// Changes the picture in place, by way of scratch surfaces, since a pass cannot read the surface
// it writes. Without a blur or a change of brightness or gray it draws nothing.
void GlDevice::Apply(Surface& target, const PictureEffects& effects, std::span<const PixelBox> boxes) {
  const DriverCall call(*this);
  if (effects.blur > 0 && !boxes.empty())
    throw ArgumentError("A blur reaches past any box: it takes the whole picture");
  const auto grade = [this, boxes](Surface& from, Surface& to, float brightness, float grayscale) {
    grade_->Use();
    glUniform2f(grade_->Uniform("grade"), brightness, grayscale);
    RunPass(*grade_, from, to, boxes);
  };
  const auto blur = [this](Surface& from, Surface& to, float strideU, float strideV) {
    blur_->Use();
    glUniform2f(blur_->Uniform("stride"), strideU, strideV);
    RunPass(*blur_, from, to);
  };

  const int width = target.Width();
  const int height = target.Height();
  if (effects.blur > 0) {
    // Blurring at a quarter of the size is sixteen times cheaper and looks the same.
    Surface& half = Scratch(1, width / 2, height / 2);
    Surface& quarter = Scratch(2, width / 4, height / 4);
    Surface& other = Scratch(3, width / 4, height / 4);
    // Halved twice, because a linear sample reads 2 by 2 pixels at most: one step down to a
    // quarter would pass over the rest.
    grade(target, half, 1, 0);
    grade(half, quarter, 1, 0);
    // Each round blurs along u into `other` and along v back into `quarter`. A blur of 16 on a
    // target 800 wide gives strides of 4 and 2 pixels, 0.005 and 0.0025 in uv; the first is one
    // pixel of the quarter, which is 200 wide.
    for (float stride : {effects.blur / 4, effects.blur / 8}) {
      blur(quarter, other, stride / static_cast<float>(width), 0);
      blur(other, quarter, 0, stride / static_cast<float>(height));
    }
    grade(quarter, target, effects.brightness, effects.grayscale);
  } else if (effects.brightness != 1 || effects.grayscale > 0) {
    // Both passes keep to the boxes. Outside them the copy may hold old pixels, but the second
    // pass draws only where the first did.
    Surface& copy = Scratch(0, width, height);
    grade(target, copy, 1, 0);
    grade(copy, target, effects.brightness, effects.grayscale);
  }
}

void GlDevice::Finish() {
  const DriverCall call(*this);
  glFinish();
}

std::string GlDevice::Renderer() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

Image GlDevice::Read(Surface& target) {
  const DriverCall call(*this);
  BindTarget(target);
  Image image(target.Width(), target.Height());
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    uint8_t* pixel = &image.pixels[i];
    if (pixel[3] == 0 || pixel[3] == 255) continue;
    for (int channel = 0; channel < 3; ++channel) {
      // 64 at alpha 128 becomes 64 * 255 / 128 = 127. Additive light can exceed its alpha: 200 at
      // 100 would be 510, so it stops at 255.
      pixel[channel] = static_cast<uint8_t>(std::min(255, pixel[channel] * 255 / pixel[3]));
    }
  }
  return image;
}

void GlDevice::CopyToWindow(Surface& picture, const Rect& area, int windowWidth, int windowHeight) {
  const DriverCall call(*this);
  BindTarget(picture);
  // BindTarget bound the picture for reading and drawing; only drawing moves to the window, so the
  // blit below reads the picture.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const auto left = static_cast<GLint>(area.Left());
  const auto right = static_cast<GLint>(area.Right());
  const auto top = static_cast<GLint>(area.Top());  // the picture's first row, which is its top, goes there
  const auto bottom = static_cast<GLint>(area.Bottom());
  const GLint lower = std::min(top, bottom);
  const GLint upper = std::max(top, bottom);
  // Only the bars beside the picture are blacked out: a software rasteriser takes as long to clear the window as to
  // copy the picture into it.
  glClearColor(0, 0, 0, 1);
  glEnable(GL_SCISSOR_TEST);
  for (const auto& [from, to] : {std::pair{0, left}, {right, windowWidth}}) {
    if (to <= from) continue;
    glScissor(from, 0, to - from, windowHeight);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (lower > 0 || upper < windowHeight) {
    glScissor(0, 0, windowWidth, windowHeight);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Has to come before the blit, which scissoring would cut as well.
  glDisable(GL_SCISSOR_TEST);
  // A picture of the area's own size goes over pixel for pixel.
  const bool stretched = right - left != picture.Width() || upper - lower != picture.Height();
  // Row 0 of the picture goes to `top`. Where `top` is the larger number, the blit turns the
  // picture over, as window rows count from the bottom.
  glBlitFramebuffer(0, 0, picture.Width(), picture.Height(), left, top, right, bottom, GL_COLOR_BUFFER_BIT,
                    stretched ? GL_LINEAR : GL_NEAREST);
  ++counts.passes;
  counts.passPixels += static_cast<double>(area.width) * area.height;
}

// Reads what is in the window's buffer, with its lowest row first, unlike Read, and with the
// colours left as they are.
Image GlDevice::ReadWindow(int width, int height) {
  const DriverCall call(*this);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  Image image(width, height);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  return image;
}
