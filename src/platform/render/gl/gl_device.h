#pragma once

#include "base/base.h"
#include "platform/render/draw_list.h"
#include "platform/render/image.h"
#include "platform/render/surface.h"

// What a camera does to the whole picture after drawing.
struct PictureEffects {
  float blur = 0;  // Radius in pixels.
  float brightness = 1;
  float grayscale = 0;
};

// The only code that talks to OpenGL. It lives exactly as long as the window's context.
class GlDevice {
 public:
  // Needs a current OpenGL ES 3 context.
  GlDevice();
  ~GlDevice();
  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  // Frees what the current device holds for a surface, if anything.
  static void Release(Surface& surface);

  void Clear(Surface& target, const Color& color);
  // Starts with an empty depth buffer.
  void Draw(Surface& target, const DrawList& list, const Mat4& viewProjection, Surface& glyphs, float glyphFieldPerUv);
  void Apply(Surface& target, const PictureEffects& effects);
  // With straight alpha.
  Image Read(Surface& target);
  // Stretches `picture` over `area` of the window (pixels from the lower left) and blacks out the rest.
  void CopyToWindow(Surface& picture, const Rect& area);

 private:
  class Program;

  Program& BatchProgram(const DrawState& state);
  void UseState(const DrawList& list, const DrawState& state, Program& program);
  // Brings the texture up to date and binds it.
  void Bind(Surface& surface, int unit);
  void BindTarget(Surface& target, bool withDepth = false);
  void RunPass(Program& program, Surface& source, Surface& target);
  Surface& Scratch(size_t slot, int width, int height);

  int serial_;
  unsigned batchLayout_ = 0;
  unsigned emptyLayout_ = 0;
  unsigned vertexBuffer_ = 0;
  unsigned indexBuffer_ = 0;
  std::array<std::unique_ptr<Program>, 8> batchPrograms_;  // By switch combination, compiled on first use.
  std::unique_ptr<Program> blur_;
  std::unique_ptr<Program> grade_;
  std::unique_ptr<Surface> white_;
  std::array<std::unique_ptr<Surface>, 4> scratch_;
};
