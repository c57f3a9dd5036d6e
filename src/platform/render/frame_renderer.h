#pragma once

#include "platform/render/image.h"
#include "platform/render/painter.h"
#include "platform/render/window.h"
#include "platform/scene/engine.h"

// Draws the cameras in turn and puts the picture in the window.
class FrameRenderer : public EngineSystem {
 public:
  // Without a window it draws nothing, and leaves OpenGL alone, until a picture is asked for.
  explicit FrameRenderer(std::unique_ptr<Window> window = nullptr);
  ~FrameRenderer() override;

  Window* GetWindow() { return window_.get(); }
  bool IsDrawing() const { return window_ || offscreen_; }

  // These throw where OpenGL cannot be had.
  Image Screenshot();
  void Render(const Camera& camera);  // into its target
  Image Read(const Texture& texture);

  void Draw() override;

 private:
  GlDevice& Device();
  // Draws all cameras, the screen's into `frame_`.
  void DrawFrame(bool exact);
  void DrawCamera(const Camera& camera, Surface& target, float pixels_per_design_unit);

  std::unique_ptr<Window> window_;
  std::unique_ptr<Window> offscreen_;
  std::unique_ptr<Surface> frame_;
  DrawQueue queue_;
  Painter painter_;
};
