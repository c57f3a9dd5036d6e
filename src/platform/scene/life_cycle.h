#pragma once

#include "platform/scene/engine.h"

// Runs `action`, and logs an error that escapes it as an exception. False when one did.
template <class Action>
bool RunGuarded(Action&& action) {
  try {
    action();
    return true;
  } catch (const std::exception& error) {
    Log::Exception(error);
    return false;
  }
}

// The engine's bookkeeping of components: which hook is due for whom, and what is to be destroyed.
class LifeCycle : public EngineSystem {
 public:
  enum Phase { kFixedStep, kFrame, kLateFrame, kEndOfFrame, kPhaseCount };

  static LifeCycle& Get() { return Engine::Current().Use<LifeCycle>(); }

  // Sends OnDisable, OnCreate and OnEnable to those of the components whose flags or nodes now call for them.
  void Reconcile(std::span<const Ref<Component>> components);
  // Brings the activity of whole trees up to date, as one activation.
  void Refresh(std::span<const Ref<Node>> trees);

  void RunPhase(Phase phase);
  // Calls a hook of every created component in the trees.
  template <class... Args>
  static void Broadcast(std::span<const Ref<Node>> trees, void (Component::*hook)(Args...), Args... arguments) {
    for (const Ref<Component>& component : ComponentsIn(trees)) {
      if (component->created_ && !component->dying_) RunGuarded([&] { (*component.*hook)(arguments...); });
    }
  }

  void DestroyLater(Ref<SceneObject> target) { doomed_.push_back(std::move(target)); }
  void DestroyNow(SceneObject& target);
  // Every OnDisable, then every OnDestroy, and only then do the handles go empty.
  void DestroyTrees(std::vector<Ref<Node>> trees);
  void DestroyDoomed();
  // Frees what was destroyed. Until then it stays in memory, since its methods may be on the call stack.
  void ReleaseRemains() { std::exchange(remains_, {}); }

 private:
  static std::vector<Ref<Component>> ComponentsIn(std::span<const Ref<Node>> trees);
  static bool IsLive(const Component& component);
  static void SayFarewell(Component& component);
  void Enlist(const Ref<Component>& component);
  void RunFirstFrames();
  void Bury(Node& node);
  void Bury(Component& component);

  std::vector<Ref<Component>> unstarted_;
  std::vector<Ref<Component>> phases_[kPhaseCount];
  std::vector<Ref<SceneObject>> doomed_;
  std::vector<Ref<SceneObject>> remains_;
};
