#pragma once

#include "platform/scene/clock.h"
#include "platform/scene/routine.h"
#include "platform/scene/scene_object.h"

class DelayedCall;
class Drawable;
class SceneAttribute;

// A pending After(...) or Every(...). Dropping the handle does not cancel the call.
class CallHandle {
 public:
  CallHandle() = default;
  explicit CallHandle(Weak<DelayedCall> call) : call_(std::move(call)) {}

  // Lets Component::CancelCalls and HasCall find it.
  const CallHandle& Named(std::string name) const;
  bool IsPending() const;
  void Cancel() const;

 private:
  Weak<DelayedCall> call_;
};

// A behaviour on a node. Scene files make components by class name, set their public fields and call their public
// methods by name. An error that escapes a hook, a delayed call or a routine is logged and the frame goes on.
class Component : public SceneObject {
 public:
  static constexpr bool kCallableByName = true;

  Component();
  ~Component() override;

  // A disabled component gets no frame hooks; its routines and delayed calls go on.
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return enabled_; }
  // Between OnEnable and OnDisable.
  bool IsRunning() const { return running_; }

  // Runs the routine up to its first wait. It ends when this node is deactivated, and does not start on an inactive
  // one.
  RoutineHandle StartRoutine(Routine routine, std::string_view name = {});
  void StopRoutine(std::string_view name);
  // Stops the routines of that name and starts this one under it, so that one of them runs at a time. An inactive node
  // runs none, so a restart there is only the warning that StartRoutine gives.
  RoutineHandle RestartRoutine(Routine routine, std::string_view name);
  void StopAllRoutines();

  // A callback that keeps this component's fields alive, so it may be called after the scene has gone:
  //   Bind(&Shop::OnReply)    Bind(&Shop::OnBought, item_id)    Bind([this](int tab) { ... })
  // Extra arguments are copied and come first. A Routine that it returns is started.
  template <class Function, class... Bound>
  auto Bind(Function function, Bound... bound) {
    return [self = Ref<Component>(this), function = std::move(function),
            ... bound = std::move(bound)](auto&&... arguments) -> decltype(auto) {
      Ref<Component> alive = self;  // the call may overwrite the variable that holds this callback
      return alive->CallBound(function, bound..., std::forward<decltype(arguments)>(arguments)...);
    };
  }
  // Like Bind, but holds nothing alive and does nothing once this component is destroyed. For callbacks kept in the
  // component's own fields or in something that outlives the scene.
  template <class Function, class... Bound>
  auto BindWeak(Function function, Bound... bound) {
    return [self = Handle<Component>(this), function = std::move(function),
            ... bound = std::move(bound)](auto&&... arguments) {
      if (Ref<Component> alive = self.Lock()) {
        alive->CallBound(function, bound..., std::forward<decltype(arguments)>(arguments)...);
      }
    };
  }

  // Delayed calls take what Bind takes, count game time and never run in the frame that asked for them. They also
  // fire while the node is inactive, and are dropped when the component is destroyed.
  template <class... Call>
  CallHandle After(float seconds, Call... call) {
    return Schedule(Seconds(seconds), -1, BindWeak(std::move(call)...));
  }
  template <class... Call>
  CallHandle AfterFrames(int frames, Call... call) {
    return Schedule(Frames(frames), -1, BindWeak(std::move(call)...));
  }
  template <class... Call>
  CallHandle AfterRealSeconds(float seconds, Call... call) {
    return Schedule(RealSeconds(seconds), -1, BindWeak(std::move(call)...));
  }
  template <class... Call>
  CallHandle Every(float first_after, float interval, Call... call) {
    return Schedule(Seconds(first_after), std::max(interval, 0.0f), BindWeak(std::move(call)...));
  }
  void CancelCalls(std::string_view name = {});  // all of them, without a name
  bool HasCall(std::string_view name = {}) const;

  // Starts a Routine returned by a method that was called by name.
  void TakeResult(Routine routine) { StartRoutine(std::move(routine)); }

  // For the scene loader. SetAttribute sees each attribute before the public fields do and answers whether it took it;
  // it throws for a bad value. The node already has its parent. OnLoaded follows once the whole file is built and
  // bound, children before parents and before any OnCreate; it does not run for copies.
  virtual bool SetAttribute(const SceneAttribute& attribute) { return false; }
  virtual void OnLoaded() {}
  // For Instantiate, which copies the reflected public fields itself: copies the rest of what a scene can set.
  // `original` is of this class.
  virtual void CopyFrom(const Component& original, const CopyMap& map) {}

  // Spares layout and drawing a dynamic_cast on every component in every frame.
  virtual Drawable* AsDrawable() { return nullptr; }

 protected:
  // Once, when the node first becomes active, even if the component is disabled. Parents come before children.
  virtual void OnCreate() {}
  // Inside the call that activates or enables it, after every OnCreate of that activation.
  virtual void OnEnable() {}
  // Once, before the component's first fixed step or frame.
  virtual void OnFirstFrame() {}
  virtual void OnDisable() {}
  // Only after an OnCreate. The node and its family can still be used.
  virtual void OnDestroy() {}
  // The node or one of its ancestors got a new parent.
  virtual void OnParentChanged() {}

  virtual void OnAppPause(bool paused) {}
  virtual void OnAppFocus(bool focused) {}
  // Before everything is destroyed at exit.
  virtual void OnAppQuit() {}
  virtual void OnLowMemory() {}

 private:
  friend class Engine;
  friend class LifeCycle;
  friend class Node;
  friend class SceneObject;
  friend class Scheduler;

  // Override these freely. They are private because reaching the base version means "not overridden" and takes the
  // component off that phase's list.
  virtual void OnFixedStep();
  virtual void OnFrame();
  virtual void OnLateFrame();
  virtual void OnEndOfFrame();

  template <class Owner, class Member>
  static Owner* OwnerOf(Member Owner::*);

  template <class Function, class... Arguments>
  decltype(auto) CallBound(const Function& function, Arguments&&... arguments) {
    auto call = [&]() -> decltype(auto) {
      if constexpr (std::is_member_function_pointer_v<Function>) {
        auto& owner = dynamic_cast<std::remove_pointer_t<decltype(OwnerOf(function))>&>(*this);
        return (owner.*function)(std::forward<Arguments>(arguments)...);
      } else {
        return function(std::forward<Arguments>(arguments)...);
      }
    };
    if constexpr (std::is_same_v<decltype(call()), Routine>) {
      StartRoutine(call());
    } else {
      return call();
    }
  }

  // A negative interval means once.
  CallHandle Schedule(const RoutineWait& first, float interval, std::function<void()> call);

  std::vector<Ref<RoutineTask>> routines_;
  std::vector<Ref<DelayedCall>> calls_;
  bool enabled_ = true;
  bool created_ = false;
  bool running_ = false;
  bool started_ = false;
  bool dying_ = false;
  uint8_t idle_phases_ = 0;    // bit per phase whose hook is not overridden
  uint8_t listed_phases_ = 0;  // bit per phase whose list holds this component
};
