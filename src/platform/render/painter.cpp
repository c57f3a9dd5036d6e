/*
 * Turns a queue of drawables into a draw list for one camera. Paint first derives the frame's
 * projection figures, which the other methods read, and has Choose select and order the items. For
 * each item it then resolves the clip, skips what cannot be seen, lets Prepare set transform, look
 * and tint, and calls the drawable's Draw. The returned list belongs to the painter and is
 * refilled by the next Paint.
 */
#include "platform/render/painter.h"

#include "platform/render/camera.h"
#include "platform/widgets/widget.h"

namespace {

constexpr Rect kWholePicture{-1, -1, 2, 2};
constexpr float kOverhang = 24;  // how far a shadow or an outline may reach beyond its widget

// The fourth component of the projected point, by which x and y are divided. In perspective it
// grows with the distance in front of the camera, and is zero or less at or behind it.
float Divisor(const Mat4& projection, Vec3 point) {
  return projection.m[3] * point.x + projection.m[7] * point.y + projection.m[11] * point.z + projection.m[15];
}

// Gives `(local coordinate - from) * factor + offset` for a world point; axis 0 is x and 1 is y.
ClipState::Plane PlaneOf(const Mat4& to_local, int axis, float from, float factor, float offset = 0) {
  // The matrix is stored by columns, so the entries of one row lie four apart.
  const float* row = to_local.m + axis;
  return {row[0] * factor, row[4] * factor, row[8] * factor, (row[12] - from) * factor + offset};
}

// The world points of a rectangle's corners in a node's plane.
std::array<Vec3, 4> CornersOf(const Node& node, const Rect& rect) {
  const Mat4& to_world = node.WorldMatrix();
  const Vec3 corner = to_world.Point({rect.x, rect.y, 0});
  const Vec3 across = to_world.Column(0) * rect.width;
  const Vec3 up = to_world.Column(1) * rect.height;
  return {corner, corner + across, corner + up, corner + across + up};
}

}  // namespace

// An upper bound on the pixels that these local points span, for choosing a picture's resolution.
// It reads list.transform, so it holds for the item that Prepare set up last.
Vec2 Canvas::MostPixels(std::span<const Vec3> local) const {
  if (local.empty() || !(picturePixels.x > 0) || !(picturePixels.y > 0)) return {};
  Vec2 least{1e9f, 1e9f};
  Vec2 most = -least;
  for (const Vec3 point : local) {
    const Vec3 world = list.transform.Point(point);
    const float divisor = Divisor(viewProjection, world);
    // Dividing by this would mirror the point or fail, so the whole picture serves as the bound.
    if (divisor <= 0) return picturePixels;  // it reaches behind the camera
    // Points from -0.5 to 0.5 across span half the picture, which is 960 of 1920 pixels.
    const Vec2 seen = viewProjection.Point(world).XY() / divisor;
    least = {std::min(least.x, seen.x), std::min(least.y, seen.y)};
    most = {std::max(most.x, seen.x), std::max(most.y, seen.y)};
  }
  // The picture spans -1..1 on both axes.
  return {std::min((most.x - least.x) / 2, 1.0f) * picturePixels.x,
          std::min((most.y - least.y) / 2, 1.0f) * picturePixels.y};
}

Vec2 Canvas::MostPixels(const Rect& local) const {
  const Vec3 corners[] = {
      {local.x, local.y, 0}, {local.Right(), local.y, 0}, {local.x, local.Top(), 0}, {local.Right(), local.Top(), 0}};
  return MostPixels(corners);
}

const DrawList& Painter::Paint(const DrawQueue& queue, const Camera& camera, Vec2 pixels) {
  list_.Clear();
  clips_.clear();
  view_projection_ = camera.ViewProjection();
  // How fast the projected height changes along each world axis. In an orthographic view 10 units
  // high the length is 0.2, which at 1000 pixels gives 0.2 * 500 = 100 pixels to a unit.
  const Vec3 vertical{view_projection_.m[1], view_projection_.m[5], view_projection_.m[9]};
  pixels_per_world_unit_ = vertical.Length() * pixels.y / 2;
  picture_pixels_ = pixels;
  perspective_ = !camera.orthographic;
  nearest_ = perspective_ ? std::max(camera.nearClip, 0.01f) : 0.1f;
  Choose(queue, camera);

  Canvas canvas(list_);
  canvas.camera = &camera;
  canvas.viewProjection = view_projection_;
  canvas.picturePixels = pixels;
  // Stays at Ignore until a drawable writes depth; the items after it are then tested against that
  // depth.
  DepthUse depth = DepthUse::Ignore;
  for (const DrawQueue::Item* item : chosen_) {
    // Caught per item, so one failing drawable is logged and the rest still appear.
    try {
      // Reset for each item, or the clip and area map of the previous one would carry over.
      list_.state = {.depth = depth};
      const Widget* widget = item->drawable->AsWidget();
      if (item->scope.clip >= 0) {
        const KnownClip& clip = Clip(queue, item->scope.clip);
        if (clip.footprint.IsEmpty()) continue;
        // Only widgets have a rectangle to test. It is grown so that a shadow still shows when its
        // widget lies just outside the clip.
        if (widget && !clip.footprint.Overlaps(Footprint(*item->node, widget->LocalRect().Grown(kOverhang, kOverhang))))
          continue;
        list_.state.clip = clip.index;
      }
      // Behind the camera a widget is not seen, and its scale there would ask for pictures far larger than the screen.
      if (widget && IsBehind(*item->node, widget->LocalRect().Grown(kOverhang, kOverhang))) continue;
      Prepare(*item, canvas);
      // Written as a negated comparison so that NaN is skipped too.
      if (!(canvas.tint.a > 0) || !(canvas.pixelsPerUnit > 0)) continue;
      item->drawable->Draw(canvas);
      if (list_.state.depth == DepthUse::Write) depth = DepthUse::Test;
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
  }
  return list_;
}

void Painter::Choose(const DrawQueue& queue, const Camera& camera) {
  chosen_.clear();
  // Pointers into the queue are kept, so it must not change until Paint is done.
  for (const DrawQueue::Item& item : queue.Items()) {
    if (camera.Sees(item.node->Layer())) chosen_.push_back(&item);
  }
  if (camera.orthographic) return;
  // In perspective, of two things outside every panel that tie, the nearer is in front.
  std::ranges::stable_sort(chosen_, {}, [this](const DrawQueue::Item* item) {
    const DrawOrder& order = item->scope.order;
    // Smaller keys are painted first: at distances 10 and 4 the keys are -10 and -4, so the nearer
    // thing lands on top. On other sheets the key is 0, and the stable sort keeps the queue's
    // order for ties.
    return std::pair(order, order.sheet == 0 ? -Divisor(view_projection_, item->node->WorldPosition()) : 0);
  });
}

void Painter::Prepare(const DrawQueue::Item& item, Canvas& canvas) {
  const DrawScope& scope = item.scope;
  list_.transform = item.node->WorldMatrix();
  list_.look = {};
  canvas.pixelsPerUnit = PixelsPerUnit(list_.transform);
  canvas.tint = item.drawable->color * Color{scope.shade, scope.shade, scope.shade, scope.alpha};
  const Material* block = item.drawable->propertyBlock.Get();
  if (const Material* material = item.drawable->material.Get()) {
    list_.look = material->GetLook(block);
    canvas.tint = canvas.tint * material->GetColor("_Color");
    if (material->areaMap) {
      list_.state.areaMap = material->areaMap->Pixels();
      // With _Clip at its default of 1 no area lies in fog, since the map's red channel cannot
      // exceed 1.
      list_.state.areaLimits = {material->GetFloat("_Clip", 1), material->GetFloat("_CurrentArea", 1)};
    }
  } else if (block) {
    // Without a material, the block acts as one for the look; its _Color is not read.
    list_.look = block->GetLook();
  }
  // Replaces any ice or shade with a full-strength white tone, but keeps additive drawing
  // additive.
  if (scope.gray) list_.look = {.tone = {255, 255, 255, 255}, .additive = list_.look.additive};
}

// Resolved once per Paint for each region; an index of 0 or more marks it as done. The reference
// points into clips_, which a later call may resize, so it should be used before then.
const Painter::KnownClip& Painter::Clip(const DrawQueue& queue, int region) {
  if (clips_.size() <= static_cast<size_t>(region)) clips_.resize(region + 1);
  KnownClip& known = clips_[region];
  if (known.index >= 0) return known;

  ClipState state;
  known.footprint = kWholePicture;
  // Walks from the innermost region outwards. Those past kMaxDepth get no planes of their own but
  // still narrow the footprint.
  for (int nesting = 0; region >= 0; region = queue.Clip(region).outer, ++nesting) {
    const auto& [node, rect, softness, mask, outer] = queue.Clip(region);
    known.footprint = rect.IsEmpty() ? Rect{} : known.footprint.Intersection(Footprint(*node, rect));
    // Also keeps empty rectangles away from the divisions by their half size below.
    if (known.footprint.IsEmpty() || nesting >= ClipState::kMaxDepth) continue;

    const Mat4 to_local = node->WorldMatrix().Inverse();
    const Vec2 half = rect.Size() / 2;
    const float scale = std::max(PixelsPerUnit(node->WorldMatrix()), 0.01f);
    // Maps the rectangle to -1..1: for x from 100 to 300 the centre is 200 and the half 100, so
    // 300 gives 1.
    state.x[nesting] = PlaneOf(to_local, 0, rect.Center().x, 1 / half.x);
    state.y[nesting] = PlaneOf(to_local, 1, rect.Center().y, 1 / half.y);
    // The shader multiplies the distance from the edge by this. With half 100 and softness 20 it
    // is 5, so full opacity is reached 20 units inside. Softness is at least half a pixel, which
    // smooths hard edges and avoids dividing by zero.
    state.sharpness[nesting] = {half.x / std::max(softness.x, 0.5f / scale),
                                half.y / std::max(softness.y, 0.5f / scale)};
    // There is room for one mask, and the innermost region that has one supplies it.
    if (!mask || state.mask) continue;
    const Rect seen = Footprint(*node, rect);  // on the picture, which spans -1..1
    const Vec2 most{std::min(seen.width / 2, 1.0f) * picture_pixels_.x,
                    std::min(seen.height / 2, 1.0f) * picture_pixels_.y};
    const Texture::Placement placement = mask->Place(scale * rect.width / mask->Width(), most);
    state.mask = placement.surface;
    // Carries the rectangle's left edge to uv.x and its right edge to uv.x + uv.width, the mask's
    // place within its surface.
    state.maskU = PlaneOf(to_local, 0, rect.x, placement.uv.width / rect.width, placement.uv.x);
    state.maskV = PlaneOf(to_local, 1, rect.y, placement.uv.height / rect.height, placement.uv.y);
  }
  // Set last, so if placing a mask throws, the region is worked out afresh for the next item that
  // needs it.
  known.index = list_.AddClip(state);
  return known;
}

Rect Painter::Footprint(const Node& node, const Rect& rect) const {
  Vec2 least{1e9f, 1e9f};
  Vec2 most = -least;
  for (Vec3 point : CornersOf(node, rect)) {
    const float divisor = Divisor(view_projection_, point);
    // A corner behind the camera has no usable position, so the footprint errs on the large side
    // and nothing visible is culled.
    if (divisor <= 0) return kWholePicture;  // it reaches behind the camera
    const Vec2 seen = view_projection_.Point(point).XY() / divisor;
    least = {std::min(least.x, seen.x), std::min(least.y, seen.y)};
    most = {std::max(most.x, seen.x), std::max(most.y, seen.y)};
  }
  return Rect::FromEdges(least.x, least.y, most.x, most.y);
}

bool Painter::IsBehind(const Node& node, const Rect& rect) const {
  if (!perspective_) return false;
  for (Vec3 point : CornersOf(node, rect)) {
    // The divisor is linear across the rectangle, so if all four corners are too near, every point
    // between them is.
    if (Divisor(view_projection_, point) >= nearest_) return false;
  }
  return true;
}

// Taken as if the node faced the camera, so that a turning card keeps its picture's resolution.
float Painter::PixelsPerUnit(const Mat4& to_world) const {
  // Nothing is seen nearer than the near plane: an origin behind the camera does not magnify beyond it.
  const float unit = std::max(to_world.Column(0).Length(), to_world.Column(1).Length());
  // With 500 pixels to a unit at divisor 1, an unscaled node at distance 5 gets 100.
  return unit * pixels_per_world_unit_ /
         std::max(Divisor(view_projection_, to_world.Column(3)), std::max(nearest_, 0.1f));
}
