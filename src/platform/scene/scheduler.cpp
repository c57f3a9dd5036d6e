/*
 * Runs coroutines and delayed calls against the frame clock. A RoutineTask keeps the frames of
 * nested routines as a stack: awaiting a Routine pushes its frame, awaiting a RoutineWait stores
 * the wait and its deadline, and both hand control back to the loop in Resume, which drives the
 * innermost frame until a wait is set or no frame is left. The Scheduler holds the tasks between
 * waits and resumes them by deadline, by condition or at a named point of the frame.
 */
#include "platform/scene/scheduler.h"

#include "platform/scene/life_cycle.h"

using Kind = RoutineWait::Kind;

namespace {

// How many times in one frame the end of a routine may wake routines that end and wake others in turn.
constexpr int kMaxJoinRounds = 64;

double NowFor(Kind kind) { return kind == Kind::RealTime ? FrameClock::RealNow() : FrameClock::Now(); }

}  // namespace

RoutineWait NextFrame() { return Frames(1); }
RoutineWait Frames(int count) { return {Kind::Frame, static_cast<double>(count)}; }
RoutineWait Seconds(float seconds) { return {Kind::GameTime, seconds}; }
RoutineWait RealSeconds(float seconds) { return {Kind::RealTime, seconds}; }
RoutineWait NextFixedStep() { return {Kind::FixedStep}; }
RoutineWait EndOfFrame() { return {Kind::EndOfFrame}; }
RoutineWait Until(std::function<bool()> condition) { return {Kind::Condition, 0, std::move(condition)}; }

// A condition that already holds leaves no wait behind, so the loop in Resume goes straight on and
// no frame is lost.
void RoutineWait::await_suspend(std::coroutine_handle<RoutinePromise> routine) {
  if (kind == Kind::Condition && condition()) return;
  RoutineTask& task = *routine.promise().task_;
  task.deadline_ = Deadline(*this);
  task.wait_ = *this;
}

Routine::~Routine() {
  if (frame_) frame_.destroy();
}

void Routine::await_suspend(std::coroutine_handle<RoutinePromise> caller) { caller.promise().task_->Enter(*this); }

// After this the routine counts as done, so a caller that awaits it goes on as after a normal end.
void RoutinePromise::unhandled_exception() {
  RunGuarded([] { throw; });
}

bool RoutineHandle::IsRunning() const { return task_ && task_->IsRunning(); }

void RoutineHandle::Stop() const {
  if (task_) task_->Stop();
}

RoutineWait RoutineHandle::operator co_await() const {
  return Until([handle = *this] { return !handle.IsRunning(); });
}

// Nothing is over within the frame that asked. In frame 10, Frames(0) and Frames(1) end in frame
// 11, Frames(3) in 10 + 1 + 2 = 13.
Deadline::Deadline(const RoutineWait& wait) : kind_(wait.kind), frame_(FrameClock::Frame() + 1) {
  const double amount = wait.amount > 0 ? wait.amount : 0;
  if (kind_ == Kind::Frame) {
    frame_ += std::max<int64_t>(static_cast<int64_t>(amount) - 1, 0);
  } else {
    time_ = NowFor(kind_) + amount;
  }
}

bool Deadline::IsOver() const { return FrameClock::Frame() >= frame_ && Lateness() >= -FrameClock::kTolerance; }

double Deadline::Lateness() const { return kind_ == Kind::Frame ? 0 : NowFor(kind_) - time_; }

// Counts from the planned moment, so lateness does not add up: due at 5.0 and fired at 5.2, an
// interval of 1 gives 6.0. Fired at 7.5, it gives 7.5 instead of a moment long past.
void Deadline::Postpone(float seconds) {
  frame_ = FrameClock::Frame() + 1;
  time_ = std::max(time_ + seconds, NowFor(kind_));
}

RoutineTask::RoutineTask(Routine routine, std::string name) : name_(std::move(name)) { Enter(routine); }

RoutineTask::~RoutineTask() { Unwind(); }

void RoutineTask::Enter(Routine& routine) {
  if (!routine.frame_) return;
  routine.frame_.promise().task_ = this;
  frames_.push_back(std::exchange(routine.frame_, {}));
}

void RoutineTask::Stop() {
  // A frame on the call stack must not be destroyed; Resume unwinds it once control is back.
  if (std::exchange(stopped_, true) || executing_) return;
  // Destroying the frames may release the last other reference to this task.
  const Ref<RoutineTask> alive(this);
  Unwind();
}

void RoutineTask::LeaveInnermost() {
  wait_.reset();
  const auto frame = frames_.back();
  frames_.pop_back();
  frame.destroy();
}

void RoutineTask::Unwind() {
  while (!frames_.empty()) LeaveInnermost();
}

// Nested routines are driven from this loop, not from each other, so depth costs no stack.
void RoutineTask::Resume() {
  wait_.reset();
  executing_ = true;
  while (IsRunning() && !wait_) {
    const auto frame = frames_.back();
    frame.resume();
    if (frame.done()) LeaveInnermost();
  }
  executing_ = false;
  if (stopped_) Unwind();
}

void RoutineTask::ResumeIfDue() {
  if (!IsRunning() || wait_->kind == Kind::FixedStep || wait_->kind == Kind::EndOfFrame) return;
  if (wait_->kind != Kind::Condition) {
    if (deadline_.IsOver()) Resume();
    return;
  }
  bool holds = true;
  // Keeps the frames in place if the condition stops its own task.
  executing_ = true;
  // A condition that fails counts as an error of the routine that waits for it.
  if (!RunGuarded([&] { holds = wait_->condition(); })) LeaveInnermost();
  executing_ = false;
  if (holds || stopped_) Resume();
}

void Scheduler::Start(const Ref<RoutineTask>& task) {
  task->Resume();
  if (task->IsRunning()) tasks_.push_back(task);
}

void Scheduler::FireCalls() {
  std::vector<Ref<DelayedCall>> due;
  for (const Ref<DelayedCall>& call : calls_) {
    if (call->IsPending() && call->deadline_.IsOver()) due.push_back(call);
  }
  std::ranges::stable_sort(due, std::greater(),
                           [](const Ref<DelayedCall>& call) { return call->deadline_.Lateness(); });
  for (const Ref<DelayedCall>& call : due) {
    if (!call->IsPending()) continue;
    // A copy, because Cancel empties call_, here or from within the action itself.
    const std::function<void()> action = call->call_;
    if (call->interval_ < 0) {
      call->Cancel();
    } else {
      call->deadline_.Postpone(call->interval_);
    }
    RunGuarded(action);
  }
  std::erase_if(calls_, [](const Ref<DelayedCall>& call) { return !call->IsPending(); });
}

bool Scheduler::DropEnded() {
  return std::erase_if(tasks_, [](const Ref<RoutineTask>& task) { return !task->IsRunning(); }) > 0;
}

void Scheduler::ResumeDue() {
  // Those who wait for a routine that has just ended go on in the same frame, wherever they stand in the list.
  for (int round = 0; round < kMaxJoinRounds; ++round) {
    // Routines may start others and so grow the list; the count taken beforehand leaves those out
    // of this round.
    for (size_t i = 0, count = tasks_.size(); i < count; ++i) tasks_[i]->ResumeIfDue();
    if (!DropEnded()) break;
  }
}

void Scheduler::ResumeAt(Kind point) {
  for (size_t i = 0, count = tasks_.size(); i < count; ++i) {
    RoutineTask& task = *tasks_[i];
    if (task.IsRunning() && task.wait_->kind == point) task.Resume();
  }
}
