/*
 * Holds the untemplated part of SceneObject: component lookup, activity, adding and destroying.
 * The typed lookups in the header pass a plain function and a context pointer to VisitComponents,
 * and a true answer ends the walk. Work that depends on a node being live goes on to LifeCycle or
 * to the node itself.
 */
#include "platform/scene/scene_object.h"

#include "platform/scene/life_cycle.h"

namespace {

using Visitor = bool (*)(SceneObject&, void*);

bool VisitOwn(const Node& node, Visitor visit, void* context) {
  return std::ranges::any_of(node.ComponentView(), [&](const Ref<Component>& each) { return visit(*each, context); });
}

bool VisitDown(const Node& node, Search search, Visitor visit, void* context) {
  // Own components come before those of children, depth first. An inactive child cuts off its
  // whole branch under ActiveOnly, even nodes below it whose own flag is set.
  return VisitOwn(node, visit, context) || std::ranges::any_of(node.ChildView(), [&](const Ref<Node>& child) {
           return (search == Search::WithInactive || child->IsActive()) && VisitDown(*child, search, visit, context);
         });
}

}  // namespace

void SceneObject::SetActive(bool active) {
  Node& node = *node_;
  if (std::exchange(node.active_, active) != active) node.RefreshActivity();
}

bool SceneObject::IsActive() const { return node_->active_; }

bool SceneObject::IsActiveInScene() const {
  const Node* node = node_.Get();
  return node && node->live_;
}

void SceneObject::AddComponent(const Ref<Component>& component) {
  Node& node = *node_;
  if (component->node_ || component->destroyed_) throw Error("The component already belongs to a node");
  component->node_ = node_;
  node.components_.push_back(component);
  // The component is linked to its node by now, as its hooks may look at it. A node that is not
  // live only stores it.
  if (node.live_) LifeCycle::Get().Reconcile({&component, 1});
}

void SceneObject::VisitComponents(Scope scope, Search search, Visitor visit, void* context) const {
  const Node* node = &*node_;
  switch (scope) {
    case Scope::Own: VisitOwn(*node, visit, context); break;
    case Scope::Down: VisitDown(*node, search, visit, context); break;
    case Scope::Up:
      while (node && !VisitOwn(*node, visit, context)) node = node->parent_;
      break;
  }
}

void Destroy(const Handle<SceneObject>& target) {
  if (target) LifeCycle::Get().DestroyLater(Ref<SceneObject>(target.Get()));
}

void DestroyAfter(const Handle<SceneObject>& target, float seconds) {
  // The handle is tested again when the time is up, so a target destroyed in the meantime is
  // passed over.
  if (target) Engine::Current().Host().After(seconds, [target] { Destroy(target); });
}

void DestroyNow(const Handle<SceneObject>& target) {
  if (target) LifeCycle::Get().DestroyNow(*target);
}

Object* CopyMap::Find(const Object* original) const {
  const auto found = copies_.find(original);
  return found == copies_.end() ? nullptr : found->second;
}
