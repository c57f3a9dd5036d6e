#pragma once

#include "platform/scene/node.h"

// Something that takes part in every frame without being on a node: input, physics, sound, drawing. Systems are called
// in the order in which they were made, and destroyed in reverse, after all nodes.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;

  virtual void BeginFrame() {}      // before any component: deliver input and replies here
  virtual void FixedStep() {}       // after the components' OnFixedStep
  virtual void Animate() {}         // after OnFrame, before delayed calls and routines
  virtual void AfterLateFrame() {}  // after OnLateFrame and destruction: lay out here
  virtual void Draw() {}            // skipped when a step does not draw

  // True while it waits for something that takes real time, such as an HTTP reply.
  virtual bool IsAwaitingOutside() const { return false; }
};

struct EngineOptions {
  // Searched in order for resources. Empty: the game's own assets, as written and as built.
  std::vector<std::string> asset_roots;
  // Searched before those; tests keep their fixtures here.
  std::vector<std::string> extra_asset_roots;
};

// The frame loop and all that lives in it. There is one at a time; making another after it starts from nothing.
//
// A frame is: BeginFrame, posted actions, scene loads, OnFirstFrame, fixed steps, OnFrame, Animate, delayed calls,
// routines, OnLateFrame, destruction, AfterLateFrame, Draw, OnEndOfFrame.
class Engine {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60;

  explicit Engine(EngineOptions options = {});
  // Sends OnAppQuit and destroys every node, then the systems.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();  // throws when there is none
  static bool Exists();

  // The system of that class, made on first use.
  template <std::derived_from<EngineSystem> T>
  T& Use() {
    if (T* system = Find<T>()) return *system;
    if constexpr (std::is_default_constructible_v<T>) {
      return Install<T>();
    } else {
      ThrowMissingSystem(typeid(T));
    }
  }
  template <std::derived_from<EngineSystem> T, class... Args>
  T& Install(Args&&... arguments) {
    return static_cast<T&>(Adopt(SlotOf<T>(), std::make_unique<T>(std::forward<Args>(arguments)...)));
  }
  template <std::derived_from<EngineSystem> T>
  T* Find() const {
    const size_t slot = SlotOf<T>();
    return slot < slots_.size() ? static_cast<T*>(slots_[slot]) : nullptr;
  }

  // One frame that lasted `seconds` of real time.
  void Step(float seconds = kFrameSeconds, bool draw = false);
  // Frames of kFrameSeconds, without drawing.
  void StepFrames(int count);
  void StepFor(float seconds);
  // False when the condition still fails after `limit_seconds` of stepped time.
  bool StepUntil(const std::function<bool()>& condition, float limit_seconds = 10);
  bool IsAwaitingOutside() const;  // any of the systems
  // Draws frames by the wall clock until Quit.
  void Run();
  void Quit() { quit_requested_ = true; }
  bool IsQuitting() const { return quit_requested_; }
  void SetTargetFrameRate(int frames_per_second) { target_frame_rate_ = frames_per_second; }

  // The window reports these; they reach every created component.
  void NotifyPause(bool paused);
  void NotifyFocus(bool focused);
  void NotifyLowMemory();

  // An ever-active component for routines and delayed calls that belong to no scene.
  Component& Host();

  const EngineOptions& Options() const { return options_; }

 private:
  template <class T>
  static size_t SlotOf() {
    static const size_t slot = NextSlot();
    return slot;
  }
  static size_t NextSlot();
  [[noreturn]] static void ThrowMissingSystem(const std::type_info& type);
  EngineSystem& Adopt(size_t slot, std::unique_ptr<EngineSystem> system);
  void CallSystems(void (EngineSystem::*phase)());

  EngineOptions options_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::vector<EngineSystem*> slots_;
  Handle<Component> host_;
  int target_frame_rate_ = 60;
  bool quit_requested_ = false;
  bool stepping_ = false;
};
