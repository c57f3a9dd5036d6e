#include "platform/render/frame_renderer.h"

#include "platform/render/camera.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/screen.h"
#include "platform/render/sprite_pages.h"
#include "platform/render/text/glyph_cache.h"

namespace {

constexpr Color kVoid = Color::Rgb(0x14101f);  // where no camera draws

Surface& PixelsOf(const Texture& texture) {
  if (!texture.Pixels()) throw ArgumentError("Built-in art cannot be drawn to or read back: " + texture.Name());
  return *texture.Pixels();
}

}  // namespace

FrameRenderer::FrameRenderer(std::unique_ptr<Window> window) : window_(std::move(window)) {}

FrameRenderer::~FrameRenderer() = default;

GlDevice& FrameRenderer::Device() {
  if (!IsDrawing()) offscreen_ = Window::OpenOffscreen();
  return (window_ ? window_ : offscreen_)->Device();
}

void FrameRenderer::Draw() {
  if (!window_) return;
  DrawFrame(false);
  window_->Show(*frame_);
}

Image FrameRenderer::Screenshot() {
  DrawFrame(true);
  return Device().Read(*frame_);
}

void FrameRenderer::Render(const Camera& camera) {
  SpritePages::Shared().BeginFrame(true);  // a baked picture stays, so nothing in it may make do
  queue_.Collect();
  DrawCamera(camera, PixelsOf(*camera.target), 1);
}

Image FrameRenderer::Read(const Texture& texture) { return Device().Read(PixelsOf(texture)); }

void FrameRenderer::DrawFrame(bool exact) {
  const int width = std::max(ToInt32(Screen::Size().x * Screen::RenderScale()), 1);
  const int height = std::max(ToInt32(Screen::Size().y * Screen::RenderScale()), 1);
  if (!frame_ || frame_->Width() != width || frame_->Height() != height)
    frame_ = std::make_unique<Surface>(width, height);

  SpritePages::Shared().BeginFrame(exact);
  GlyphCache::Shared().BeginFrame();
  queue_.Collect();
  for (Handle<Camera> camera : Camera::AllWithTargets()) DrawCamera(*camera, PixelsOf(*camera->target), 1);
  Device().Clear(*frame_, kVoid);
  for (Handle<Camera> camera : Camera::All()) DrawCamera(*camera, *frame_, Screen::Scale() * Screen::RenderScale());
}

void FrameRenderer::DrawCamera(const Camera& camera, Surface& target, float pixels_per_design_unit) {
  GlDevice& device = Device();
  if (camera.background) device.Clear(target, camera.target ? *camera.background : camera.background->WithAlpha(1));
  const DrawList& list = painter_.Paint(queue_, camera, static_cast<float>(target.Height()));
  GlyphCache& glyphs = GlyphCache::Shared();
  device.Draw(target, list, camera.ViewProjection(), glyphs.Page(), glyphs.FieldPerUv());
  device.Apply(target, {camera.blur * pixels_per_design_unit, camera.brightness, camera.grayscale});
}
