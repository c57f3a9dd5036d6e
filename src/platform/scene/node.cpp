/*
 * Maintains the tree of nodes, their activity and their poses. A node sits in one list, its
 * parent's children_ or its scene's roots_, and Attach and Detach keep that list in step with the
 * node's pointers. Changes of parent or activity end in LifeCycle, which runs the hooks they call
 * for. World matrices are worked out late: a changed pose marks the subtree stale, and
 * RefreshWorld rebuilds a matrix from the parent's.
 */
#include "platform/scene/node.h"

#include "platform/scene/life_cycle.h"
#include "platform/scene/scene_set.h"
#include "platform/scene/words.h"

namespace {

Node* NodeOf(const NodeLike& target) {
  // A parent that was given but has been destroyed is a mistake, not a request for no parent.
  return target.WasSet() ? &*target->GetNode() : nullptr;
}

// Under a parent scaled to 0 no local scale can restore the world scale, so the fallback is used
// instead of a division by zero.
float Unscale(float world, float parent, float fallback) { return parent == 0 ? fallback : world / parent; }

}  // namespace

Handle<Node> Node::Create(std::string name, const NodeLike& parent) {
  Node* holder = NodeOf(parent);
  return Make(std::move(name), holder, holder ? nullptr : Scenes::Main().Get());
}

// Takes either a parent or a scene, the other being null: only a root holds its scene, which is
// why GetScene climbs to the root first.
Handle<Node> Node::Make(std::string name, Node* parent, Scene* scene) {
  Node* made = new Node();
  const Ref<Node> node(made, made);
  node->node_ = node.Get();
  node->name_ = std::move(name);
  node->layer_ = parent ? parent->layer_ : 0;
  node->live_ = parent ? parent->live_ : scene->loaded_;
  node->Attach(parent, scene);
  return node->node_;
}

std::string Node::Path() const { return parent_ ? parent_->Path() + "/" + name_ : name_; }

void Node::SetLayer(int layer) {
  if (layer < 0 || layer > 31) throw Error(Format("There is no layer {0}", layer));
  layer_ = static_cast<uint8_t>(layer);
}

void Node::SetLayerWithChildren(int layer) {
  SetLayer(layer);
  for (const Ref<Node>& child : children_) child->SetLayerWithChildren(layer);
}

Handle<Node> Node::Root() const { return parent_ ? parent_->Root() : node_; }

Ref<Scene> Node::GetScene() const { return Ref<Scene>(Root()->scene_); }

// A destroyed node has lost both parent and scene, so there is no list to return.
std::vector<Ref<Node>>& Node::Siblings() const {
  if (destroyed_) HandleBase::ThrowDestroyed();
  return parent_ ? parent_->children_ : scene_->roots_;
}

void Node::Attach(Node* parent, Scene* scene) {
  parent_ = parent;
  scene_ = scene;
  Siblings().emplace_back(this);
  // The same local pose means another world pose under the new parent.
  MarkWorldStale();
}

// The erased entry may be the last reference to the node, so callers hold one of their own, as
// MoveTo and DestroyTrees do.
void Node::Detach() {
  std::erase_if(Siblings(), [this](const Ref<Node>& sibling) { return sibling.Get() == this; });
  parent_ = nullptr;
  scene_ = nullptr;
}

void Node::SetParent(const NodeLike& parent, Keep keep) {
  Node* holder = NodeOf(parent);
  if (holder == parent_) return;
  // IsInside counts the node itself, so it cannot become its own parent either. A loop would make
  // Root() and the world pose recurse without end.
  if (holder && holder->IsInside(node_)) throw Error(Format("{0} cannot be put inside itself", Path()));
  MoveTo(holder, holder ? nullptr : GetScene().Get(), keep);
}

void Node::KeepAcrossScenes() { MoveTo(nullptr, &SceneSet::Get().Lasting(), Keep::WorldPose); }

void Node::MoveTo(Node* parent, Scene* scene, Keep keep) {
  // Keeps the node alive between Detach and Attach. The world pose is read before both, while it
  // still follows from the old parent.
  const Ref<Node> self(this);
  const Vec3 position = WorldPosition();
  const Quat rotation = WorldRotation();
  const Vec3 scale = WorldScale();
  Detach();
  Attach(parent, scene);
  if (keep == Keep::WorldPose) {
    const Vec3 outer = parent ? parent->WorldScale() : Vec3{1, 1, 1};
    SetWorldPosition(position);
    // Writing an unchanged rotation would recompute euler_ and lose angles stored as given, such
    // as -90.
    if (WorldRotation() != rotation) SetWorldRotation(rotation);
    // A node with world scale 2 that moves under a parent of scale 4 gets local scale 0.5.
    SetLocalScale({Unscale(scale.x, outer.x, scale_.x), Unscale(scale.y, outer.y, scale_.y),
                   Unscale(scale.z, outer.z, scale_.z)});
  }
  LifeCycle::Broadcast({&self, 1}, &Component::OnParentChanged);
  // OnParentChanged may have destroyed the node. Otherwise its activity now depends on the new
  // parent or scene.
  if (!destroyed_) RefreshActivity();
}

// An empty or destroyed ancestor gives false, since the walk never compares a null node.
bool Node::IsInside(const NodeLike& ancestor) const {
  const Node* wanted = ancestor ? ancestor->GetNode().Get() : nullptr;
  for (const Node* node = this; node; node = node->parent_) {
    if (node == wanted) return true;
  }
  return false;
}

Handle<Node> Node::Child(int index) const {
  if (index < 0 || index >= ChildCount()) throw Error(Format("{0} has no child {1}", Path(), index));
  return children_[index]->node_;
}

List<Handle<Node>> Node::Children() const {
  List<Handle<Node>> children;
  for (const Ref<Node>& child : children_) children.Add(child->node_);
  return children;
}

int Node::SiblingIndex() const {
  const std::vector<Ref<Node>>& siblings = Siblings();
  return static_cast<int>(std::ranges::find(siblings, this, [](const Ref<Node>& each) { return each.Get(); }) -
                          siblings.begin());
}

void Node::SetSiblingIndex(int index) {
  std::vector<Ref<Node>>& siblings = Siblings();
  const auto from = siblings.begin() + SiblingIndex();
  // An index out of range means the nearest end. Moving 1 to 3 in A B C D gives A C D B, and
  // moving 3 to 1 gives A D B C; the nodes between shift by one.
  const auto to = siblings.begin() + std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
  if (from < to) {
    std::rotate(from, from + 1, to + 1);
  } else {
    std::rotate(to, from, from + 1);
  }
}

// Names may repeat among siblings, so a failed branch does not end the search: with two children
// named "a", "a/b" finds the "b" of the second if the first has none.
Handle<Node> Node::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  for (const Ref<Node>& child : children_) {
    if (child->name_ != path.substr(0, slash)) continue;
    if (slash == path.npos) return child->node_;
    if (Handle<Node> found = child->Find(path.substr(slash + 1))) return found;
  }
  return {};
}

// Goes depth first, so a match below an earlier child wins over a later direct child.
Handle<Node> Node::FindDeep(std::string_view name) const {
  for (const Ref<Node>& child : children_) {
    if (child->name_ == name) return child->node_;
    if (Handle<Node> found = child->FindDeep(name)) return found;
  }
  return {};
}

void Node::RefreshActivity() {
  const Ref<Node> self(this);
  LifeCycle::Get().Refresh({&self, 1});
}

void Node::SpreadActivity(std::vector<Ref<Component>>& changed) {
  const bool live = active_ && !dying_ && (parent_ ? parent_->live_ : scene_->loaded_);
  // Where the value stays the same, the nodes below need no visit, as nothing they depend on has
  // changed. live_ is stored before the children are visited, because they read it.
  if (std::exchange(live_, live) == live) return;
  changed.insert(changed.end(), components_.begin(), components_.end());
  for (const Ref<Node>& child : children_) child->SpreadActivity(changed);
}

void Node::SetLocalPosition(Vec3 position) {
  if (std::exchange(position_, position) != position) MarkWorldStale();
}

void Node::SetLocalRotation(Quat rotation) {
  rotation_ = rotation.Normalized();
  euler_ = rotation_.ToEuler();
  MarkWorldStale();
}

void Node::SetLocalEuler(Vec3 degrees) {
  // Kept as given: -90 stays -90 here, while SetLocalRotation would store 270.
  euler_ = degrees;
  rotation_ = Quat::FromEuler(degrees);
  MarkWorldStale();
}

void Node::SetLocalScale(Vec3 scale) {
  if (std::exchange(scale_, scale) != scale) MarkWorldStale();
}

void Node::ResetLocalPose() {
  SetLocalPosition({0, 0, 0});
  SetLocalEuler({0, 0, 0});
  SetLocalScale(1);
}

Quat Node::WorldRotation() const { return parent_ ? parent_->WorldRotation() * rotation_ : rotation_; }

// Exact unless a turned node sits under an unevenly scaled one; the sign follows the scales, so mirroring survives.
Vec3 Node::WorldScale() const {
  if (!parent_) return scale_;
  const Vec3 outer = parent_->WorldScale();
  // An even scale stretches every direction alike, so the node's own turn does not matter.
  if (outer.x == outer.y && outer.y == outer.z) return scale_ * outer.x;
  // Measures how far the outer scale stretches one of the node's turned axes. For a node turned 90
  // degrees about z under {2, 1, 1}, its x axis points along the parent's y and keeps length 1,
  // while its y axis gets 2.
  auto along = [&](Vec3 axis, float sign) {
    const Vec3 turned = rotation_ * axis;
    return std::copysign(Vec3{turned.x * outer.x, turned.y * outer.y, turned.z * outer.z}.Length(), sign);
  };
  return {scale_.x * along({1, 0, 0}, outer.x), scale_.y * along({0, 1, 0}, outer.y),
          scale_.z * along({0, 0, 1}, outer.z)};
}

void Node::SetWorldPosition(Vec3 position) { SetLocalPosition(parent_ ? parent_->ToLocal(position) : position); }

void Node::SetWorldRotation(Quat rotation) {
  SetLocalRotation(parent_ ? parent_->WorldRotation().Inverse() * rotation : rotation);
}

void Node::LookAt(Vec3 world_point, Vec3 up) { SetWorldRotation(Quat::LookAlong(world_point - WorldPosition(), up)); }

void Node::MarkWorldStale() {
  // Stopping here relies on everything below a stale node being stale too. That holds because
  // RefreshWorld asks for the parent's matrix before it clears the child's flag.
  if (std::exchange(world_stale_, true)) return;
  for (const Ref<Node>& child : children_) child->MarkWorldStale();
}

void Node::RefreshWorld() const {
  const Mat4 local = Mat4::Compose(position_, rotation_, scale_);
  world_ = parent_ ? parent_->WorldMatrix() * local : local;
  world_stale_ = false;
  ++pose_version_;
}

bool Node::CallByName(std::string_view method, const List<Value>& arguments) {
  bool called = false;
  // Loops over a copy, since a called method may add or remove components. Every component with a
  // method of that name and argument count is called, except those destroyed by an earlier call.
  for (const Ref<Component>& component : std::vector(components_)) {
    const MethodInfo* found = ClassOf(*component).FindMethod(method, arguments.Count());
    if (!found || component->IsDestroyed()) continue;
    found->Call(*component, arguments.Items());
    called = true;
  }
  return called;
}
