/*
 * Drives the frame loop and owns the systems that take part in it. Step runs one frame in a fixed
 * order; Run, StepFrames, StepFor and StepUntil all go through it and differ in where the frame's
 * length comes from and when they stop. Systems live in a list that sets the order of calls and
 * destruction, and a second table of slots finds them by type. Both belong to the one current
 * engine, while slot numbers last for the whole process.
 */
#include "platform/scene/engine.h"

#include <chrono>
#include <thread>

#include "platform/scene/life_cycle.h"
#include "platform/scene/main_queue.h"
#include "platform/scene/scene_set.h"
#include "platform/scene/scheduler.h"

namespace {

Engine* current = nullptr;

}  // namespace

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  if (current) throw Error("There already is an engine");
  current = this;
  FrameClock::Reset();
  // Made before the scenes and the host node that need them, and so destroyed after systems that
  // are made later.
  Use<LifeCycle>();
  Use<Scheduler>();
  host_ = Use<SceneSet>().Lasting().AddRoot("Engine")->Add<Component>();
}

Engine::~Engine() {
  // Set first, so that IsQuitting() is already true in the OnAppQuit and OnDestroy hooks.
  quit_requested_ = true;
  LifeCycle::Broadcast(Use<SceneSet>().AllRoots(), &Component::OnAppQuit);
  Use<SceneSet>().DestroyAll();
  MainQueue::Clear();
  Use<LifeCycle>().ReleaseRemains();
  // Each system leaves the list and its slot before its destructor runs, so Find no longer returns
  // it. `current` stays set until all are gone, so the destructors can still call
  // Engine::Current().
  while (!systems_.empty()) {
    const std::unique_ptr<EngineSystem> last = std::move(systems_.back());
    systems_.pop_back();
    std::ranges::replace(slots_, last.get(), nullptr);
  }
  // Drops whatever was posted while the systems were being destroyed.
  MainQueue::Clear();
  current = nullptr;
}

Engine& Engine::Current() {
  if (!current) throw Error("There is no engine");
  return *current;
}

bool Engine::Exists() { return current != nullptr; }

Component& Engine::Host() { return *host_; }

size_t Engine::NextSlot() {
  static size_t count = 0;
  return count++;
}

void Engine::ThrowMissingSystem(const std::type_info& type) {
  throw Error(Format("The engine system {0} has not been installed", type.name()));
}

EngineSystem& Engine::Adopt(size_t slot, std::unique_ptr<EngineSystem> system) {
  // Slot numbers are given out on the first use of a type, so the table grows on demand and its
  // gaps stay null, meaning not installed.
  if (slots_.size() <= slot) slots_.resize(slot + 1);
  if (slots_[slot]) throw Error("An engine system was installed twice");
  slots_[slot] = system.get();
  return *systems_.emplace_back(std::move(system));
}

void Engine::CallSystems(void (EngineSystem::*phase)()) {
  // By index: a system may bring in another.
  for (size_t i = 0; i < systems_.size(); ++i) RunGuarded([&] { (*systems_[i].*phase)(); });
}

void Engine::Step(float seconds, bool draw) {
  if (std::exchange(stepping_, true)) throw Error("A frame cannot be stepped from inside a frame");
  LifeCycle& life = Use<LifeCycle>();
  Scheduler& scheduler = Use<Scheduler>();
  SceneSet& scenes = Use<SceneSet>();
  // Runs twice a frame: before layout and drawing, so that these no longer meet what was
  // destroyed, and again for what the end-of-frame hooks and routines doomed.
  auto destroy_what_is_due = [&] {
    scenes.FinishUnloads();
    life.DestroyDoomed();
  };

  FrameClock::BeginFrame(seconds);
  CallSystems(&EngineSystem::BeginFrame);
  MainQueue::Drain();
  scenes.FinishLoads();

  // Runs as often as game time requires: a frame of 0.1 seconds gets five rounds if nothing was
  // left over, a very short one perhaps none.
  while (FrameClock::NextFixedStep()) {
    life.RunPhase(LifeCycle::kFixedStep);
    CallSystems(&EngineSystem::FixedStep);
    scheduler.ResumeAt(RoutineWait::Kind::FixedStep);
  }

  life.RunPhase(LifeCycle::kFrame);
  CallSystems(&EngineSystem::Animate);
  scheduler.FireCalls();
  scheduler.ResumeDue();
  life.RunPhase(LifeCycle::kLateFrame);
  destroy_what_is_due();
  CallSystems(&EngineSystem::AfterLateFrame);

  if (draw) CallSystems(&EngineSystem::Draw);
  life.RunPhase(LifeCycle::kEndOfFrame);
  scheduler.ResumeAt(RoutineWait::Kind::EndOfFrame);
  destroy_what_is_due();
  life.ReleaseRemains();
  // Still counts as inside the frame, so a Step called from here throws.
  scenes.RunAfterUnloads();
  stepping_ = false;
}

void Engine::StepFrames(int count) {
  for (int i = 0; i < count; ++i) Step();
}

// The small deduction absorbs float error, so that a quotient a hair above 30 gives 30 frames, not
// 31. A real fraction still rounds up: 0.51 seconds is 30.6, so 31 frames.
void Engine::StepFor(float seconds) { StepFrames(static_cast<int>(std::ceil(seconds / kFrameSeconds - 0.001f))); }

bool Engine::StepUntil(const std::function<bool()>& condition, float limit_seconds) {
  const double give_up = FrameClock::RealNow() + limit_seconds;
  // Tested before the first step, so a condition that already holds costs no frame, and once more
  // after the last step before giving up.
  while (!condition()) {
    if (FrameClock::RealNow() >= give_up) return false;
    Step();
  }
  return true;
}

bool Engine::IsAwaitingOutside() const {
  return Worker::AnyRunning() || std::ranges::any_of(systems_, &EngineSystem::IsAwaitingOutside);
}

void Engine::Run() {
  using Clock = std::chrono::steady_clock;
  using Duration = std::chrono::duration<float>;
  Clock::time_point last = Clock::now();
  while (!quit_requested_) {
    const Clock::time_point start = Clock::now();
    // Measured from start to start, so the sleep counts as part of the frame; the first frame
    // lasts almost no time. Quit takes effect only after the frame and its sleep are over.
    Step(Duration(start - last).count(), true);
    last = start;
    // A little short of the frame, so that where the display paces the frames this never makes us miss one.
    if (target_frame_rate_ > 0)
      std::this_thread::sleep_for(Duration(0.98f / target_frame_rate_) - (Clock::now() - start));
  }
}

void Engine::NotifyPause(bool paused) {
  LifeCycle::Broadcast(Use<SceneSet>().AllRoots(), &Component::OnAppPause, paused);
}

void Engine::NotifyFocus(bool focused) {
  LifeCycle::Broadcast(Use<SceneSet>().AllRoots(), &Component::OnAppFocus, focused);
}

void Engine::NotifyLowMemory() { LifeCycle::Broadcast(Use<SceneSet>().AllRoots(), &Component::OnLowMemory); }
