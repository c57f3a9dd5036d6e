/*
 * Keeps a list of the cameras that have been enabled, and converts points between the world, a
 * camera's viewport and its pixels. HalfExtent is the base of these conversions: the projection,
 * both viewport conversions and, through them, the screen conversions, rays and overlays take
 * their scale from it. The target decides both the pixel size and whether a camera is listed among
 * those of the screen or of textures. The list and the interface camera live in a system of the
 * current engine.
 */
#include "platform/render/camera.h"

#include <numbers>

#include "platform/render/frame_renderer.h"
#include "platform/render/screen.h"
#include "platform/scene/attribute.h"
#include "platform/scene/engine.h"
#include "platform/scene/resources.h"

namespace {

struct KnownCameras : EngineSystem {
  List<Handle<Camera>> all;  // in the order in which they first ran
  Handle<Camera> interface;
};

List<Handle<Camera>> RunningCameras(bool with_target) {
  List<Handle<Camera>>& known = Engine::Current().Use<KnownCameras>().all;
  // Empty handles go first, because the filter below dereferences each one that is left.
  known.RemoveAll([](const Handle<Camera>& camera) { return !camera; });
  List<Handle<Camera>> running = known.Where([with_target](const Handle<Camera>& camera) {
    return camera->IsRunning() && static_cast<bool>(camera->target) == with_target;
  });
  running.SortBy([](const Handle<Camera>& camera) { return camera->depth; });
  return running;
}

// The node's own scale is left out, so scaling it doesn't stretch the view. WorldToViewport
// likewise uses only rotation and position, which keeps the two in agreement.
Mat4 CameraToWorld(const Node& node) { return Mat4::Compose(node.WorldPosition(), node.WorldRotation(), {1, 1, 1}); }

}  // namespace

Handle<Camera> Camera::Interface() {
  Handle<Camera>& camera = Engine::Current().Use<KnownCameras>().interface;
  if (!camera) {
    const Handle<Node> node = Resources::Spawn("InterfaceCamera");
    if (!node) throw IoError("The template InterfaceCamera is missing");
    node->KeepAcrossScenes();
    camera = node->Get<Camera>();
  }
  return camera;
}

List<Handle<Camera>> Camera::All() { return RunningCameras(false); }
List<Handle<Camera>> Camera::AllWithTargets() { return RunningCameras(true); }

Handle<Camera> Camera::ForLayer(int layer) {
  return All().FindLast([layer](const Handle<Camera>& camera) { return camera->Sees(layer); });
}

void Camera::OnEnable() {
  List<Handle<Camera>>& known = Engine::Current().Use<KnownCameras>().all;
  // A camera may be enabled many times but is listed once, at its first place.
  if (!known.Contains(Handle<Camera>(this))) known.Add(Handle<Camera>(this));
}

bool Camera::SetAttribute(const SceneAttribute& attribute) {
  if (attribute.Is("layers")) {
    layerMask = attribute.AsLayerMask();
  } else if (attribute.Is("background")) {
    background = attribute.AsColor();
  } else {
    return false;
  }
  return true;
}

Vec2 Camera::PixelSize() const { return target ? target->Size() : Screen::Size(); }

Vec2 Camera::HalfExtent(float distance) const {
  const float aspect = PixelSize().x / PixelSize().y;
  float half_height =
      orthographic ? orthographicSize : distance * std::tan(fieldOfView * std::numbers::pi_v<float> / 360);
  if (orthographic && fitWidth && !target) {
    // With a 9:16 design, an aspect of 0.45 scales the height by 1.25, so the half width stays
    // 0.5625 times orthographicSize. Wider screens keep their height.
    half_height *= std::max(1.0f, Screen::kDesignWidth / Screen::kDesignHeight / aspect);
  }
  return {half_height * aspect, half_height};
}

Mat4 Camera::ViewProjection() const {
  const Vec2 half = HalfExtent(1);
  const Mat4 projection = orthographic ? Mat4::Orthographic(half.x, half.y, NearDistance(), farClip)
                                       : Mat4::Perspective(fieldOfView, half.x / half.y, NearDistance(), farClip);
  return projection * CameraToWorld(*GetNode()).Inverse();
}

Vec3 Camera::WorldToViewport(Vec3 world) const {
  const Vec3 seen = GetNode()->WorldRotation().Inverse() * (world - GetNode()->WorldPosition());
  const Vec2 half = HalfExtent(seen.z);
  // In a perspective camera's own plane the view has no extent, so the centre stands in for a
  // division by zero.
  if (half.y == 0) return {0.5f, 0.5f, seen.z};
  return {0.5f + seen.x / half.x / 2, 0.5f + seen.y / half.y / 2, seen.z};
}

Vec3 Camera::ViewportToWorld(Vec3 viewport) const {
  const Vec2 half = HalfExtent(viewport.z);
  return CameraToWorld(*GetNode()).Point({(viewport.x * 2 - 1) * half.x, (viewport.y * 2 - 1) * half.y, viewport.z});
}

Vec3 Camera::WorldToScreen(Vec3 world) const { return WorldToViewport(world) * Vec3::From(PixelSize(), 1); }

Vec3 Camera::ScreenToWorld(Vec3 screen) const {
  return ViewportToWorld({screen.x / PixelSize().x, screen.y / PixelSize().y, screen.z});
}

Ray Camera::ScreenRay(Vec2 screen) const {
  // The ray starts at the near distance, which for an orthographic camera may be negative and so
  // behind the node. A second point one unit deeper gives the direction: parallel rays when
  // orthographic, spreading ones in perspective.
  const Vec3 origin = ScreenToWorld(Vec3::From(screen, NearDistance()));
  return {origin, (ScreenToWorld(Vec3::From(screen, NearDistance() + 1)) - origin).Normalized()};
}

Vec3 Camera::Overlay(const Camera& other, Vec3 world, float z) const {
  const Ray ray = ScreenRay(other.WorldToViewport(world).XY() * PixelSize());
  return ray.direction.z == 0 ? ray.origin : ray.At((z - ray.origin.z) / ray.direction.z);
}

std::optional<Vec2> Camera::ScreenToLocal(Vec2 screen, const Node& node) const {
  // Solved from the node's x and y axes alone, so that a z scale of 0 does no harm.
  const Mat4& pose = node.WorldMatrix();
  const Vec3 across = pose.Column(0);
  const Vec3 up = pose.Column(1);
  const Vec3 normal = Cross(across, up);
  const Ray ray = ScreenRay(screen);
  const float slope = Dot(normal, ray.direction);
  // Measured against the normal's length, so the node's scale doesn't matter. Written as a
  // negation, it also turns away NaN and a zero normal, as from an x scale of 0.
  if (!(std::abs(slope) > 1e-4f * normal.Length())) return std::nullopt;
  const float distance = Dot(normal, pose.Column(3) - ray.origin) / slope;
  if (distance < 0) return std::nullopt;
  const Vec3 offset = ray.At(distance) - pose.Column(3);
  // With offset = a * across + b * up, Cross(offset, up) is a * normal and Cross(across, offset)
  // is b * normal. Dotting with the normal and dividing by its squared length leaves a and b.
  return Vec2{Dot(Cross(offset, up), normal), Dot(Cross(across, offset), normal)} / Dot(normal, normal);
}

void Camera::Render() {
  if (FrameRenderer* renderer = Engine::Current().Find<FrameRenderer>()) renderer->Render(*this);
}

Image Camera::Capture(int width, int height) {
  // The usual target returns on every exit, a throw included, but only after Read has taken the
  // pixels. Meanwhile PixelSize gives width and height, so the picture has their aspect.
  const ScopeExit restore([this, usual = std::exchange(target, Texture::Blank(width, height))] { target = usual; });
  FrameRenderer& renderer = Engine::Current().Use<FrameRenderer>();
  renderer.Render(*this);
  return renderer.Read(*target);
}
