/*
 * Decides which component gets which hook, and takes nodes and components apart when they are
 * destroyed. Refresh gathers the components of nodes whose activity changed and hands them to
 * Reconcile, which also enlists those it enables for the frame phases. RunPhase then calls the
 * hooks of enlisted components, after any first-frame hooks still due. What is destroyed moves to
 * remains_ and stays allocated until that list is released.
 */
#include "platform/scene/life_cycle.h"

namespace {

void CollectComponents(const Node& node, std::vector<Ref<Component>>& found) {
  found.insert(found.end(), node.ComponentView().begin(), node.ComponentView().end());
  for (const Ref<Node>& child : node.ChildView()) CollectComponents(*child, found);
}

}  // namespace

// The result is a snapshot that holds references, parents before children, so hooks may rearrange
// the tree while a caller loops over it.
std::vector<Ref<Component>> LifeCycle::ComponentsIn(std::span<const Ref<Node>> trees) {
  std::vector<Ref<Component>> found;
  for (const Ref<Node>& tree : trees) CollectComponents(*tree, found);
  return found;
}

bool LifeCycle::IsLive(const Component& component) { return !component.dying_ && component.IsActiveInScene(); }

// Hooks may switch anything on or off, so each pass decides afresh for each component.
void LifeCycle::Reconcile(std::span<const Ref<Component>> components) {
  for (const Ref<Component>& component : components) {
    // Routines end when the node goes inactive or the component is dying, but not when just
    // enabled_ is switched off.
    if (!IsLive(*component)) component->StopAllRoutines();
  }
  for (const Ref<Component>& component : components) {
    if (!component->running_ || (component->enabled_ && IsLive(*component))) continue;
    // Set before the hook runs, so that a nested Reconcile started by the hook does not send
    // OnDisable again.
    component->running_ = false;
    RunGuarded([&] { component->OnDisable(); });
  }
  for (const Ref<Component>& component : components) {
    // enabled_ is not asked here: a disabled component on a live node gets OnCreate, while
    // OnEnable waits.
    if (component->created_ || !IsLive(*component)) continue;
    component->created_ = true;
    RunGuarded([&] { component->OnCreate(); });
  }
  for (const Ref<Component>& component : components) {
    if (component->running_ || !component->created_ || !component->enabled_ || !IsLive(*component)) continue;
    component->running_ = true;
    Enlist(component);
    RunGuarded([&] { component->OnEnable(); });
  }
}

void LifeCycle::Refresh(std::span<const Ref<Node>> trees) {
  std::vector<Ref<Component>> changed;
  for (const Ref<Node>& tree : trees) tree->SpreadActivity(changed);
  Reconcile(changed);
}

void LifeCycle::Enlist(const Ref<Component>& component) {
  if (!component->started_) unstarted_.push_back(component);
  for (int phase = 0; phase < kPhaseCount; ++phase) {
    // Each phase has one bit. With idle_phases_ 0b0001 and listed_phases_ 0b0100, the component is
    // added to phases 1 and 3.
    if ((component->idle_phases_ | component->listed_phases_) & (1 << phase)) continue;
    component->listed_phases_ |= 1 << phase;
    phases_[phase].push_back(component);
  }
}

void LifeCycle::RunFirstFrames() {
  // A first-frame hook may enable further components, which Enlist puts into the emptied list; the
  // loop goes on until none are left.
  while (!unstarted_.empty()) {
    for (const Ref<Component>& component : std::exchange(unstarted_, {})) {
      // A component switched off before its turn is dropped here. Enabling it enlists it again,
      // since started_ is still false.
      if (!component->running_ || component->started_) continue;
      component->started_ = true;
      RunGuarded([&] { component->OnFirstFrame(); });
    }
  }
}

void LifeCycle::RunPhase(Phase phase) {
  // Must follow the order of the Phase values, which index it.
  static constexpr void (Component::* kHooks[kPhaseCount])() = {&Component::OnFixedStep, &Component::OnFrame,
                                                                &Component::OnLateFrame, &Component::OnEndOfFrame};
  RunFirstFrames();
  std::vector<Ref<Component>>& listed = phases_[phase];
  // Hooks may enlist more components and so reallocate the list. Hence the index instead of
  // iterators, and the count taken up front, which leaves newcomers for the next run.
  for (size_t i = 0, count = listed.size(); i < count; ++i) {
    Component& component = *listed[i];
    if (component.running_ && component.started_) RunGuarded([&] { (component.*kHooks[phase])(); });
  }
  std::erase_if(listed, [bit = 1 << phase](const Ref<Component>& component) {
    if (component->running_ && !(component->idle_phases_ & bit)) return false;
    // With its bit cleared, Enlist can list the component again later.
    component->listed_phases_ &= ~bit;
    return true;
  });
}

void LifeCycle::SayFarewell(Component& component) {
  // Clearing created_ first keeps OnDestroy from running twice, and a component that never had
  // OnCreate gets none.
  if (std::exchange(component.created_, false)) RunGuarded([&] { component.OnDestroy(); });
}

void LifeCycle::DestroyNow(SceneObject& target) {
  if (target.destroyed_) return;
  if (auto* node = dynamic_cast<Node*>(&target)) return DestroyTrees({Ref<Node>(node)});

  const Ref<Component> component(static_cast<Component*>(&target));
  // Ends the recursion when a hook destroys its own component again. With dying_ set, the
  // component is no longer live, so Reconcile sends OnDisable.
  if (std::exchange(component->dying_, true)) return;
  Reconcile({&component, 1});
  SayFarewell(*component);
  if (component->destroyed_) return;  // one of its hooks destroyed the node
  std::erase(component->node_->components_, component);
  Bury(*component);
}

void LifeCycle::DestroyTrees(std::vector<Ref<Node>> trees) {
  // dying_ makes SpreadActivity treat the tree as inactive, which is how Refresh comes to switch
  // off everything in it.
  std::erase_if(trees, [](const Ref<Node>& tree) { return tree->destroyed_ || std::exchange(tree->dying_, true); });
  Refresh(trees);
  for (const Ref<Component>& component : ComponentsIn(trees)) {
    // An earlier hook may have moved it out of the tree.
    const Node* holder = component->node_.Get();
    while (holder && !holder->dying_) holder = holder->parent_;
    if (holder) SayFarewell(*component);
  }
  for (const Ref<Node>& tree : trees) {
    // A hook may have destroyed a node above this one, which buried this tree along with it.
    if (tree->destroyed_) continue;
    // Must come before Bury, since Siblings() throws for a destroyed node.
    tree->Detach();
    Bury(*tree);
  }
}

void LifeCycle::DestroyDoomed() {
  // Hooks may doom further objects, which are destroyed in the same call.
  while (!doomed_.empty()) {
    for (const Ref<SceneObject>& target : std::exchange(doomed_, {})) DestroyNow(*target);
  }
}

void LifeCycle::Bury(Node& node) {
  // Taken first, so that the node outlives the lists and links that are cut below.
  remains_.emplace_back(&node);
  node.destroyed_ = true;
  node.parent_ = nullptr;
  for (const Ref<Component>& component : std::exchange(node.components_, {})) Bury(*component);
  for (const Ref<Node>& child : std::exchange(node.children_, {})) Bury(*child);
}

void LifeCycle::Bury(Component& component) {
  remains_.emplace_back(&component);
  component.destroyed_ = component.dying_ = true;
  component.running_ = false;
  component.CancelCalls();
}
