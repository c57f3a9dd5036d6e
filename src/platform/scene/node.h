#pragma once

#include "platform/scene/component.h"
#include "platform/scene/geometry.h"

class Scene;

// What stays as it is when a node gets a new parent.
enum class Keep { WorldPose, LocalPose };

// The 32 layers by which cameras and ray casts choose nodes. Layer 0 is "Default"; assets/layers.txt names the rest.
namespace Layers {
constexpr uint32_t kAll = ~0u;
int Find(std::string_view name);  // -1 when unknown
std::string NameOf(int layer);
constexpr uint32_t Bit(int layer) { return 1u << (layer & 31); }
uint32_t Mask(std::initializer_list<std::string_view> names);  // unknown names add nothing
}  // namespace Layers

// A place in a scene: a transform, an active flag, a layer, children and components. Hold one by Handle.
class Node final : public SceneObject {
 public:
  // Without a parent it becomes a root of the main scene. It takes its parent's layer.
  static Handle<Node> Create(std::string name, const NodeLike& parent = {});

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::string Path() const;  // "Root/Panel/Button"

  int Layer() const { return layer_; }
  void SetLayer(int layer);
  void SetLayerWithChildren(int layer);

  // Family.
  Handle<Node> Parent() const { return Handle<Node>(parent_); }
  Handle<Node> Root() const;
  // Makes it the last child; an empty parent makes it a root of its scene.
  void SetParent(const NodeLike& parent, Keep keep = Keep::WorldPose);
  bool IsInside(const NodeLike& ancestor) const;  // also true for the ancestor itself
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Handle<Node> Child(int index) const;
  List<Handle<Node>> Children() const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);  // clamped
  void MoveToFirst() { SetSiblingIndex(0); }
  void MoveToLast() { SetSiblingIndex(std::numeric_limits<int>::max()); }
  // Both see inactive nodes too.
  Handle<Node> Find(std::string_view path) const;      // "Child/Grandchild"
  Handle<Node> FindDeep(std::string_view name) const;  // the first descendant of that name

  Ref<Scene> GetScene() const;
  // Takes the node out of its scene, so that it survives every load and unload.
  void KeepAcrossScenes();

  // Pose relative to the parent.
  Vec3 LocalPosition() const { return position_; }
  Quat LocalRotation() const { return rotation_; }
  Vec3 LocalEuler() const { return euler_; }  // as last set, so 370 stays 370
  Vec3 LocalScale() const { return scale_; }
  void SetLocalPosition(Vec3 position);
  void SetLocalX(float x) { SetLocalPosition({x, position_.y, position_.z}); }
  void SetLocalY(float y) { SetLocalPosition({position_.x, y, position_.z}); }
  void SetLocalZ(float z) { SetLocalPosition({position_.x, position_.y, z}); }
  void SetLocalRotation(Quat rotation);
  void SetLocalEuler(Vec3 degrees);
  void SetLocalScale(Vec3 scale);
  void SetLocalScale(float scale) { SetLocalScale(Vec3{scale, scale, scale}); }
  void ResetLocalPose();

  // Pose in the world.
  Vec3 WorldPosition() const { return WorldMatrix().Column(3); }
  Quat WorldRotation() const;
  Vec3 WorldScale() const;
  void SetWorldPosition(Vec3 position);
  void SetWorldRotation(Quat rotation);
  void LookAt(Vec3 world_point, Vec3 up = {0, 1, 0});
  Vec3 Right() const { return WorldRotation() * Vec3{1, 0, 0}; }
  Vec3 Up() const { return WorldRotation() * Vec3{0, 1, 0}; }
  Vec3 Forward() const { return WorldRotation() * Vec3{0, 0, 1}; }
  Vec3 ToWorld(Vec3 local_point) const { return WorldMatrix().Point(local_point); }
  Vec3 ToLocal(Vec3 world_point) const { return WorldMatrix().Inverse().Point(world_point); }
  const Mat4& WorldMatrix() const {
    if (world_stale_) RefreshWorld();
    return world_;
  }
  // Differs from an earlier answer whenever WorldMatrix() may.
  uint32_t PoseVersion() const {
    WorldMatrix();
    return pose_version_;
  }

  // Calls the method on each of this node's components that has one of that name; false when none has.
  bool CallByName(std::string_view method, const List<Value>& arguments = {});

  // Direct views for the engine's own walks, valid only until the scene changes.
  Node* ParentPointer() const { return parent_; }
  std::span<const Ref<Node>> ChildView() const { return children_; }
  std::span<const Ref<Component>> ComponentView() const { return components_; }

 private:
  friend class Component;
  friend class LifeCycle;
  friend class Scene;
  friend class SceneObject;

  Node() = default;
  static Handle<Node> Make(std::string name, Node* parent, Scene* scene);
  void Attach(Node* parent, Scene* scene);
  void Detach();
  std::vector<Ref<Node>>& Siblings() const;
  void RefreshActivity();
  void SpreadActivity(std::vector<Ref<Component>>& changed);
  void MoveTo(Node* parent, Scene* scene, Keep keep);
  void MarkWorldStale();
  void RefreshWorld() const;

  std::string name_;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;  // set on roots only
  std::vector<Ref<Node>> children_;
  std::vector<Ref<Component>> components_;

  Vec3 position_{0, 0, 0};
  Quat rotation_;
  Vec3 euler_{0, 0, 0};
  Vec3 scale_{1, 1, 1};
  mutable Mat4 world_;
  mutable uint32_t pose_version_ = 0;
  mutable bool world_stale_ = true;  // a stale node's descendants are stale too

  uint8_t layer_ = 0;
  bool active_ = true;
  bool live_ = false;  // active, under active parents, in a loaded scene
  bool dying_ = false;
};

// A copy of a node and all below it, with the original's local pose, as the last child of `parent` (or a root of the
// main scene). References inside the original lead to their counterparts in the copy. A hidden original gives a hidden
// copy.
Handle<Node> Instantiate(const Handle<Node>& original, const NodeLike& parent = {});

// Copies the component's whole node and gives the component's counterpart.
Handle<Component> InstantiateComponent(const Component& original, const NodeLike& parent);
template <std::derived_from<Component> T>
Handle<T> Instantiate(const Handle<T>& original, const NodeLike& parent = {}) {
  return InstantiateComponent(*original, parent).template As<T>();
}
