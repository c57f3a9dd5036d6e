#pragma once

#include "platform/scene/engine.h"

// The moment at which a wait for frames or seconds is over.
class Deadline {
 public:
  Deadline() = default;
  explicit Deadline(const RoutineWait& wait);

  bool IsOver() const;
  // Seconds since it passed; 0 for a count of frames.
  double Lateness() const;
  // Moves it on by an interval, and to the next frame at least.
  void Postpone(float seconds);

 private:
  RoutineWait::Kind kind_ = RoutineWait::Kind::Frame;
  int64_t frame_ = 0;
  double time_ = 0;
};

// A started routine: its frame and those of the routines it is inside of, outermost first.
class RoutineTask : public Object {
 public:
  RoutineTask(Routine routine, std::string name);
  ~RoutineTask() override;

  const std::string& Name() const { return name_; }
  bool IsRunning() const { return !stopped_ && !frames_.empty(); }
  void Stop();

 private:
  friend class Routine;
  friend class Scheduler;
  friend struct RoutineWait;

  void Enter(Routine& routine);
  void Resume();
  void ResumeIfDue();
  void LeaveInnermost();
  void Unwind();

  std::vector<std::coroutine_handle<RoutinePromise>> frames_;
  std::string name_;
  std::optional<RoutineWait> wait_;
  Deadline deadline_;
  bool executing_ = false;  // somewhere on the call stack, so its frames must stay
  bool stopped_ = false;
};

// One After or Every of a component.
class DelayedCall : public Object {
 public:
  DelayedCall(const RoutineWait& first, float interval, std::function<void()> call)
      : deadline_(first), interval_(interval), call_(std::move(call)) {}

  bool IsPending() const { return call_ != nullptr; }
  bool Matches(std::string_view name) const { return IsPending() && (name.empty() || name == name_); }
  void SetName(std::string name) { name_ = std::move(name); }
  void Cancel() { call_ = nullptr; }

 private:
  friend class Scheduler;

  Deadline deadline_;
  float interval_;  // negative: once
  std::function<void()> call_;
  std::string name_;
};

// Resumes routines and fires delayed calls when their time has come.
class Scheduler : public EngineSystem {
 public:
  static Scheduler& Get() { return Engine::Current().Use<Scheduler>(); }

  void Start(const Ref<RoutineTask>& task);
  void Add(Ref<DelayedCall> call) { calls_.push_back(std::move(call)); }

  void FireCalls();
  void ResumeDue();
  // For the two waits that name a point of the frame.
  void ResumeAt(RoutineWait::Kind point);

 private:
  bool DropEnded();

  std::vector<Ref<RoutineTask>> tasks_;
  std::vector<Ref<DelayedCall>> calls_;
};
