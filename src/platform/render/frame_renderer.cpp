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

PictureEffects EffectsOf(const Camera& camera, float pixels_per_design_unit) {
  return {camera.blur * pixels_per_design_unit, camera.brightness, camera.grayscale};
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
  if (DrawFrame(false) || window_->NeedsShowing()) window_->Show(*frame_);
}

Image FrameRenderer::Redraw() {
  DrawFrame(false);
  return Device().Read(*frame_);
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

bool FrameRenderer::DrawFrame(bool exact) {
  const int width = std::max(ToInt32(Screen::Size().x * Screen::RenderScale()), 1);
  const int height = std::max(ToInt32(Screen::Size().y * Screen::RenderScale()), 1);
  const bool fresh = !frame_ || frame_->Width() != width || frame_->Height() != height;
  if (fresh) {
    frame_ = std::make_unique<Surface>(width, height);
    backdrop_.reset();
    under_.reset();
  }

  SpritePages::Shared().BeginFrame(exact);
  GlyphCache::Shared().BeginFrame();
  queue_.Collect();
  // Those that draw to textures go first, so that the versions of their pictures are this frame's.
  for (Handle<Camera> camera : Camera::AllWithTargets()) DrawCamera(*camera, PixelsOf(*camera->target), 1);

  const List<Handle<Camera>> cameras = Camera::All();
  const auto count = static_cast<size_t>(cameras.Count());
  const float pixels_per_design_unit = Screen::Scale() * Screen::RenderScale();
  bool whole = fresh || exact || count != layers_.size();
  layers_.resize(count);
  std::vector<const DrawList*> lists;
  std::vector<CameraView> views;
  GlyphCache& glyphs = GlyphCache::Shared();
  for (size_t i = 0; i < count; ++i) {
    if (!layers_[i]) layers_[i] = std::make_unique<Layer>();
    const Camera& camera = *cameras[i];
    lists.push_back(&layers_[i]->painter.Paint(queue_, camera, static_cast<float>(height)));
    views.push_back({.viewProjection = camera.ViewProjection(),
                     .width = width,
                     .height = height,
                     .background = camera.background,
                     .effects = EffectsOf(camera, pixels_per_design_unit),
                     .glyphFieldPerUv = glyphs.FieldPerUv(),
                     .glyphGeneration = glyphs.Generation()});
  }

  // Nothing under the last opaque quad over the whole picture shows, so it is neither drawn nor compared.
  // Where it is there, what lay in the picture before is painted over whole, so it needs no clearing either.
  size_t bottom = 0;
  size_t first_triangle = 0;
  bool covered = false;
  for (size_t i = count; i-- > 0;) {
    if (const std::optional<size_t> cover = LastCover(*lists[i], views[i].viewProjection, width, height)) {
      bottom = i;
      first_triangle = *cover;
      covered = true;
      break;
    }
  }
  whole = whole || bottom != bottom_;
  bottom_ = bottom;
  for (size_t i = 0; i < bottom; ++i) layers_[i]->record.Forget();

  int last_blur = -1;
  for (size_t i = bottom; i < count; ++i) {
    if (cameras[i]->blur > 0) last_blur = static_cast<int>(i);
  }
  // Without a blur, the cameras below the top one are kept as a still picture. One that is told to hold still and
  // stands where it drew last adds nothing while the others below stand still too.
  const bool keepsUnder = last_blur < 0 && count - bottom >= 2;
  const size_t top = count - 1;
  const auto held = [&](size_t i) {
    return keepsUnder && !whole && underValid_ && i < top && cameras[i]->holdStill && views[i] == layers_[i]->recorded;
  };
  const auto record = [&](size_t i, Damage& into) {
    layers_[i]->record.Update(*lists[i], views[i], into, i == bottom ? first_triangle : 0);
    layers_[i]->recorded = views[i];
  };

  // What changed since the last frame, and what of it lies up to the last camera that blurs the picture, which reads
  // every pixel below it, or below the top camera.
  Damage damage(width, height);
  Damage below(width, height);
  for (size_t i = bottom; i < count; ++i) {
    if (held(i)) continue;
    Damage own(width, height);
    record(i, own);
    damage.Add(own);
    if (static_cast<int>(i) <= last_blur || (keepsUnder && i < top)) below.Add(own);
  }
  if (keepsUnder && !below.IsEmpty()) {
    // A held camera is drawn with the rest where they are drawn again, so the picture stays of one moment.
    for (size_t i = bottom; i < top; ++i) {
      if (!held(i)) continue;
      Damage own(width, height);
      record(i, own);
      damage.Add(own);
      below.Add(own);
    }
  }
  if (last_blur >= 0 || !keepsUnder) underValid_ = false;
  if (last_blur < 0) backdropValid_ = false;
  if (whole) damage.AddAll();

  GlDevice& device = Device();
  const auto draw_from = [&](size_t first, std::span<const PixelBox> boxes) {
    for (size_t i = first; i < count; ++i) {
      const bool hidden = covered && i == bottom;
      DrawCamera(*cameras[i], *lists[i], *frame_, pixels_per_design_unit, boxes, hidden ? first_triangle : 0, hidden);
      if (static_cast<int>(i) != last_blur) continue;
      // Kept from the second frame in a row whose cameras below stand still.
      backdropValid_ = below.IsEmpty();
      if (!backdropValid_) continue;
      if (!backdrop_) backdrop_ = std::make_unique<Surface>(width, height);
      device.Copy(*frame_, *backdrop_);
    }
  };
  if (last_blur >= 0 && (!below.IsEmpty() || !backdropValid_ || whole)) {
    if (!covered) device.Clear(*frame_, kVoid);
    draw_from(bottom, {});
    return true;
  }
  if (keepsUnder) {
    const bool again = whole || !underValid_ || !under_;
    if (again) damage.AddAll();
    if (damage.IsEmpty()) return false;
    const std::span<const PixelBox> boxes = damage.IsWhole() ? std::span<const PixelBox>{} : damage.Boxes();
    if (again || !below.IsEmpty()) {
      if (!covered) device.Clear(*frame_, kVoid, boxes);
      for (size_t i = bottom; i < top; ++i) {
        const bool hidden = covered && i == bottom;
        DrawCamera(*cameras[i], *lists[i], *frame_, pixels_per_design_unit, boxes, hidden ? first_triangle : 0, hidden);
      }
      if (!under_) under_ = std::make_unique<Surface>(width, height);
      device.Copy(*frame_, *under_, boxes);
      underValid_ = true;
    } else {
      device.Copy(*under_, *frame_, boxes);
    }
    DrawCamera(*cameras[top], *lists[top], *frame_, pixels_per_design_unit, boxes, 0, false);
    return true;
  }
  if (damage.IsEmpty()) return false;
  const std::span<const PixelBox> boxes = damage.IsWhole() ? std::span<const PixelBox>{} : damage.Boxes();
  if (last_blur >= 0) {
    device.Copy(*backdrop_, *frame_, boxes);
    draw_from(last_blur + 1, boxes);
  } else {
    if (!covered) device.Clear(*frame_, kVoid, boxes);
    draw_from(bottom, boxes);
  }
  return true;
}

void FrameRenderer::DrawCamera(const Camera& camera, Surface& target, float pixels_per_design_unit) {
  DrawCamera(camera, painter_.Paint(queue_, camera, static_cast<float>(target.Height())), target,
             pixels_per_design_unit, {}, 0, false);
}

void FrameRenderer::DrawCamera(const Camera& camera, const DrawList& list, Surface& target,
                               float pixels_per_design_unit, std::span<const PixelBox> boxes, size_t first_triangle,
                               bool covered) {
  GlDevice& device = Device();
  if (camera.background && !covered) {
    device.Clear(target, camera.target ? *camera.background : camera.background->WithAlpha(1), boxes);
  }
  GlyphCache& glyphs = GlyphCache::Shared();
  device.Draw(target, list, camera.ViewProjection(), glyphs.Page(), glyphs.FieldPerUv(), boxes, first_triangle);
  device.Apply(target, EffectsOf(camera, pixels_per_design_unit), boxes);
}
