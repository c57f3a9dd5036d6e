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

Vec2 SizeOf(const Surface& target) { return {static_cast<float>(target.Width()), static_cast<float>(target.Height())}; }

PictureEffects EffectsOf(const Camera& camera, float pixels_per_design_unit) {
  return {camera.blur * pixels_per_design_unit, camera.brightness, camera.grayscale};
}

// The boxes to draw in, or none where the whole picture is.
std::span<const PixelBox> BoxesOf(const Damage& damage) {
  return damage.IsWhole() ? std::span<const PixelBox>{} : damage.Boxes();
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
  if (window_->NeedsShowing()) {
    window_->Show(*frame_);
  } else if (!unshown_.IsEmpty()) {
    window_->ShowChanged(*frame_, BoxesOf(unshown_));
  }
  unshown_ = Damage(frame_->Width(), frame_->Height());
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
  SpritePages::Shared().BeginBake();  // a baked picture stays, so nothing in it may make do
  queue_.Collect();
  Surface& target = PixelsOf(*camera.target);
  const DrawList& list = painter_.Paint(queue_, camera, SizeOf(target));
  GlDevice& device = Device();
  if (camera.background) device.Clear(target, *camera.background);
  GlyphCache& glyphs = GlyphCache::Shared();
  device.DrawKept(target, list, camera.ViewProjection(), glyphs.Page(), glyphs.FieldPerUv());
  device.Apply(target, EffectsOf(camera, 1));
  device.Flush();
}

Image FrameRenderer::Read(const Texture& texture) { return Device().Read(PixelsOf(texture)); }

// One frame of the screen's cameras, as it is worked out before any of it is drawn.
struct FrameRenderer::Frame {
  Frame(int width, int height) : width(width), height(height), damage(width, height), below(width, height) {}

  int width;
  int height;
  bool whole = false;  // every pixel is drawn anew
  List<Handle<Camera>> cameras;
  size_t count = 0;
  float pixelsPerDesignUnit = 1;
  std::vector<const DrawList*> lists;  // one for each camera, but for those below the cover that were not painted
  std::vector<CameraView> views;
  size_t painted = 0;  // the first camera painted
  // The camera that draws the last opaque quad over the whole picture, and that quad's first triangle, before which
  // nothing shows.
  size_t bottom = 0;
  size_t firstTriangle = 0;
  bool covered = false;
  int lastBlur = -1;        // the last camera that blurs the picture
  bool keepsUnder = false;  // the cameras below the top one are kept as a still picture
  size_t top = 0;
  Damage damage;  // what changed since the last frame
  Damage below;   // of that, what lies up to the last blur, which reads every pixel below it, or below the top camera
  // Where the top camera paints over whole, when the cameras below are kept: their changes there do not show.
  std::vector<PixelBox> hidden;
};

bool FrameRenderer::DrawFrame(bool exact) {
  Frame frame = StartFrame(exact);
  PaintCameras(frame);
  FindCover(frame);
  ChooseWhatIsKept(frame);
  FindChanges(frame);
  if (!DrawChanges(frame)) return false;
  // A blur spreads a change below it over the whole picture.
  if (frame.lastBlur >= 0 && !frame.below.IsEmpty()) {
    unshown_.AddAll();
  } else {
    unshown_.Add(frame.damage);
  }
  return true;
}

FrameRenderer::Frame FrameRenderer::StartFrame(bool exact) {
  const int width = std::max(ToInt32(Screen::Size().x * Screen::RenderScale()), 1);
  const int height = std::max(ToInt32(Screen::Size().y * Screen::RenderScale()), 1);
  Frame frame(width, height);
  const bool fresh = !frame_ || frame_->Width() != width || frame_->Height() != height;
  if (fresh) {
    frame_ = std::make_unique<Surface>(width, height);
    backdrop_.reset();
    under_.reset();
    stale_ = Damage(width, height);
    unshown_ = Damage(width, height);
    unshown_.AddAll();
  }
  frame.whole = fresh || exact;

  SpritePages::Shared().BeginFrame(exact);
  GlyphCache::Shared().BeginFrame();
  queue_.Collect();
  // Those that draw to textures go first, so that the versions of their pictures are this frame's.
  for (Handle<Camera> camera : Camera::AllWithTargets()) DrawCamera(*camera, PixelsOf(*camera->target), 1);
  return frame;
}

void FrameRenderer::PaintCameras(Frame& frame) {
  frame.cameras = Camera::All();
  frame.count = static_cast<size_t>(frame.cameras.Count());
  frame.pixelsPerDesignUnit = Screen::Scale() * Screen::RenderScale();
  const bool first = layers_.empty();
  frame.whole = frame.whole || frame.count != layers_.size();
  layers_.resize(frame.count);
  frame.lists.assign(frame.count, nullptr);
  frame.views.assign(frame.count, {});
  // The cameras that the last frame's cover hid wait until it is known that nothing above them covers the picture
  // now: their art is rasterised only once it may show. In the first frame there is no last cover, and the cameras
  // are painted from the top down to the first that covers.
  if (first) {
    frame.painted = frame.count;
    while (frame.painted > 0) {
      const size_t i = --frame.painted;
      Paint(frame, i);
      if (LastCover(*frame.lists[i], frame.views[i].viewProjection, frame.width, frame.height)) break;
    }
    return;
  }
  frame.painted = std::min(bottom_, frame.count);
  for (size_t i = frame.painted; i < frame.count; ++i) Paint(frame, i);
}

void FrameRenderer::Paint(Frame& frame, size_t i) {
  if (!layers_[i]) layers_[i] = std::make_unique<Layer>();
  const Camera& camera = *frame.cameras[i];
  const GlyphCache& glyphs = GlyphCache::Shared();
  frame.lists[i] =
      &layers_[i]->painter.Paint(queue_, camera, {static_cast<float>(frame.width), static_cast<float>(frame.height)});
  frame.views[i] = {.viewProjection = camera.ViewProjection(),
                    .width = frame.width,
                    .height = frame.height,
                    .background = camera.background,
                    .effects = EffectsOf(camera, frame.pixelsPerDesignUnit),
                    .glyphFieldPerUv = glyphs.FieldPerUv(),
                    .glyphGeneration = glyphs.Generation()};
}

// Nothing under the last opaque quad over the whole picture shows, so it is neither drawn nor compared.
// Where it is there, what lay in the picture before is painted over whole, so it needs no clearing either.
void FrameRenderer::FindCover(Frame& frame) {
  const auto find = [&frame](size_t from, size_t to) {
    for (size_t i = to; i-- > from;) {
      if (const std::optional<size_t> cover =
              LastCover(*frame.lists[i], frame.views[i].viewProjection, frame.width, frame.height)) {
        frame.bottom = i;
        frame.firstTriangle = *cover;
        frame.covered = true;
        return;
      }
    }
  };
  find(frame.painted, frame.count);
  if (!frame.covered && frame.painted > 0) {
    for (size_t i = 0; i < frame.painted; ++i) Paint(frame, i);
    find(0, frame.painted);
    frame.painted = 0;
  }
  frame.whole = frame.whole || frame.bottom != bottom_;
  bottom_ = frame.bottom;
  for (size_t i = 0; i < frame.bottom; ++i) {
    if (layers_[i]) layers_[i]->record.Forget();  // none for a camera never painted
  }
}

// Without a blur, the cameras below the top one are kept as a still picture.
void FrameRenderer::ChooseWhatIsKept(Frame& frame) {
  for (size_t i = frame.bottom; i < frame.count; ++i) {
    if (frame.cameras[i]->blur > 0) frame.lastBlur = static_cast<int>(i);
  }
  frame.keepsUnder = frame.lastBlur < 0 && frame.count - frame.bottom >= 2;
  frame.top = frame.count - 1;
}

void FrameRenderer::Record(const Frame& frame, size_t i, Damage& into) {
  layers_[i]->record.Update(*frame.lists[i], frame.views[i], into, i == frame.bottom ? frame.firstTriangle : 0);
  layers_[i]->recorded = frame.views[i];
}

namespace {

// A box of changed pixels less the part of it that `cover` hides, where what is left is one box; that part is added
// to `hidden`.
PixelBox Uncovered(PixelBox box, const PixelBox& cover, Damage& hidden) {
  const PixelBox both = box.Intersection(cover);
  if (both.IsEmpty()) return box;
  PixelBox rest = box;
  if (both.left == box.left && both.right == box.right) {
    if (both.bottom == box.bottom)
      rest.bottom = both.top;
    else if (both.top == box.top)
      rest.top = both.bottom;
  }
  if (both.bottom == box.bottom && both.top == box.top) {
    if (both.left == box.left)
      rest.left = both.right;
    else if (both.right == box.right)
      rest.right = both.left;
  }
  if (rest == box) return box;  // a hole in its middle, or a notch
  hidden.Add(both);
  return rest;
}

bool Inside(const PixelBox& box, std::span<const PixelBox> boxes) {
  return std::ranges::any_of(boxes, [&box](const PixelBox& other) { return other.Intersection(box) == box; });
}

bool Meets(const PixelBox& box, const Damage& damage) {
  return std::ranges::any_of(damage.Boxes(), [&box](const PixelBox& other) { return other.Overlaps(box); });
}

// Smaller boxes of hidden pixels gain less than their test costs.
constexpr int64_t kLeastHiddenArea = 256;

}  // namespace

void FrameRenderer::AddBelow(Frame& frame, const Damage& own) {
  if (frame.hidden.empty() || own.IsEmpty()) {
    frame.damage.Add(own);
    frame.below.Add(own);
    return;
  }
  for (PixelBox box : own.Boxes()) {
    for (const PixelBox& cover : frame.hidden) {
      if (box.IsEmpty()) break;
      if (cover.Intersection(box) == box) {
        stale_.Add(box);
        box = {};
      } else {
        box = Uncovered(box, cover, stale_);
      }
    }
    frame.damage.Add(box);
    frame.below.Add(box);
  }
}

void FrameRenderer::ReviveStale(Frame& frame) {
  for (bool revived = true; revived && !stale_.IsEmpty();) {
    revived = false;
    Damage still(frame.width, frame.height);
    for (const PixelBox& box : stale_.Boxes()) {
      if (Inside(box, frame.hidden) || !Meets(box, frame.damage)) {
        still.Add(box);
        continue;
      }
      frame.damage.Add(box);
      frame.below.Add(box);
      revived = true;
    }
    stale_ = std::move(still);
  }
}

void FrameRenderer::FindChanges(Frame& frame) {
  if (frame.keepsUnder && !frame.whole && underValid_ && under_) {
    frame.hidden = OpaqueBoxes(*frame.lists[frame.top], frame.views[frame.top].viewProjection, frame.width,
                               frame.height, kLeastHiddenArea);
  }
  for (size_t i = frame.bottom; i < frame.count; ++i) {
    Damage own(frame.width, frame.height);
    Record(frame, i, own);
    if (frame.keepsUnder && i < frame.top) {
      AddBelow(frame, own);
      continue;
    }
    frame.damage.Add(own);
    if (static_cast<int>(i) <= frame.lastBlur) frame.below.Add(own);
  }
  ReviveStale(frame);
  if (frame.lastBlur >= 0 || !frame.keepsUnder) underValid_ = false;
  if (!underValid_) stale_ = Damage(frame.width, frame.height);
  if (frame.lastBlur < 0) backdropValid_ = false;
  if (frame.whole) frame.damage.AddAll();
}

bool FrameRenderer::DrawChanges(Frame& frame) {
  GlDevice& device = Device();
  if (frame.lastBlur >= 0 && (!frame.below.IsEmpty() || !backdropValid_ || frame.whole)) {
    if (!frame.covered) device.Clear(*frame_, kVoid);
    DrawFrom(frame, frame.bottom, {});
    return true;
  }
  if (frame.keepsUnder) return DrawOverKept(frame, device);
  if (frame.damage.IsEmpty()) return false;
  const std::span<const PixelBox> boxes = BoxesOf(frame.damage);
  if (frame.lastBlur >= 0) {
    device.Copy(*backdrop_, *frame_, boxes);
    DrawFrom(frame, frame.lastBlur + 1, boxes);
  } else {
    if (!frame.covered) device.Clear(*frame_, kVoid, boxes);
    DrawFrom(frame, frame.bottom, boxes);
  }
  return true;
}

bool FrameRenderer::DrawOverKept(Frame& frame, GlDevice& device) {
  const bool again = frame.whole || !underValid_ || !under_;
  if (again) frame.damage.AddAll();
  if (frame.damage.IsEmpty()) return false;
  const std::span<const PixelBox> boxes = BoxesOf(frame.damage);
  // The cameras below are drawn again into the kept picture only where they changed, however much of the top camera
  // changed over them, and the kept picture is copied back wherever the top camera draws again.
  if (again || !frame.below.IsEmpty()) {
    const bool everywhere = again || frame.below.IsWhole();
    const std::span<const PixelBox> changed = again ? boxes : BoxesOf(frame.below);
    if (everywhere) stale_ = Damage(frame.width, frame.height);
    if (!under_) under_ = std::make_unique<Surface>(frame.width, frame.height);
    if (!frame.covered) device.Clear(*under_, kVoid, changed);
    for (size_t i = frame.bottom; i < frame.top; ++i) DrawLayer(frame, i, changed, *under_);
    underValid_ = true;
  }
  device.Copy(*under_, *frame_, boxes);
  DrawLayer(frame, frame.top, boxes, *frame_);
  return true;
}

void FrameRenderer::DrawFrom(const Frame& frame, size_t first, std::span<const PixelBox> boxes) {
  for (size_t i = first; i < frame.count; ++i) {
    DrawLayer(frame, i, boxes, *frame_);
    if (static_cast<int>(i) != frame.lastBlur) continue;
    // Kept from the second frame in a row whose cameras below stand still.
    backdropValid_ = frame.below.IsEmpty();
    if (!backdropValid_) continue;
    if (!backdrop_) backdrop_ = std::make_unique<Surface>(frame.width, frame.height);
    Device().Copy(*frame_, *backdrop_);
  }
}

void FrameRenderer::DrawLayer(const Frame& frame, size_t i, std::span<const PixelBox> boxes, Surface& target) {
  const bool hidden = frame.covered && i == frame.bottom;
  DrawCamera(*frame.cameras[i], *frame.lists[i], target, frame.pixelsPerDesignUnit, boxes,
             hidden ? frame.firstTriangle : 0, hidden);
}

void FrameRenderer::DrawCamera(const Camera& camera, Surface& target, float pixels_per_design_unit) {
  DrawCamera(camera, painter_.Paint(queue_, camera, SizeOf(target)), target, pixels_per_design_unit, {}, 0, false);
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
