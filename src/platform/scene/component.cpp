/*
 * Keeps the routines and delayed calls that a component has started and hands them to the
 * Scheduler to run. The component's lists make it possible to stop or cancel them by name, and
 * finished entries are swept out when the next one is added. A CallHandle refers to its call
 * weakly, so once the call is gone the handle does nothing and is not pending.
 */
#include "platform/scene/component.h"

#include "platform/scene/life_cycle.h"
#include "platform/scene/scheduler.h"

const CallHandle& CallHandle::Named(std::string name) const {
  if (call_) call_->SetName(std::move(name));
  return *this;
}

bool CallHandle::IsPending() const { return call_ && call_->IsPending(); }

void CallHandle::Cancel() const {
  if (call_) call_->Cancel();
}

Component::Component() = default;
Component::~Component() = default;

// The new value is stored even on an inactive node, but Reconcile is called only for a real change
// on an active one.
void Component::SetEnabled(bool enabled) {
  if (IsDestroyed()) HandleBase::ThrowDestroyed();
  if (std::exchange(enabled_, enabled) == enabled || !IsActiveInScene()) return;
  const Ref<Component> self(this);
  LifeCycle::Get().Reconcile({&self, 1});
}

RoutineHandle Component::StartRoutine(Routine routine, std::string_view name) {
  if (dying_ || !IsActiveInScene()) {
    if (GetNode()) Log::Warning("A routine was not started on the inactive node " + GetNode()->Path());
    return {};
  }
  std::erase_if(routines_, [](const Ref<RoutineTask>& task) { return !task->IsRunning(); });
  const Ref<RoutineTask> task = New<RoutineTask>(std::move(routine), std::string(name));
  // Listed before it starts: Start runs it up to its first wait, and StopRoutine must be able to
  // find it by then.
  routines_.push_back(task);
  Scheduler::Get().Start(task);
  return RoutineHandle(task);
}

void Component::StopRoutine(std::string_view name) {
  // Walks a copy, so the loop stays valid even if stopping a task changes routines_.
  for (const Ref<RoutineTask>& task : std::vector(routines_)) {
    if (task->Name() == name) task->Stop();
  }
}

RoutineHandle Component::RestartRoutine(Routine routine, std::string_view name) {
  StopRoutine(name);
  return StartRoutine(std::move(routine), name);
}

void Component::StopAllRoutines() {
  for (const Ref<RoutineTask>& task : std::exchange(routines_, {})) task->Stop();
}

CallHandle Component::Schedule(const RoutineWait& first, float interval, std::function<void()> call) {
  if (IsDestroyed()) return {};
  std::erase_if(calls_, [](const Ref<DelayedCall>& each) { return !each->IsPending(); });
  calls_.push_back(New<DelayedCall>(first, interval, std::move(call)));
  Scheduler::Get().Add(calls_.back());
  return CallHandle(calls_.back());
}

void Component::CancelCalls(std::string_view name) {
  // Nothing is erased here; Schedule sweeps out the calls that are no longer pending.
  for (const Ref<DelayedCall>& call : calls_) {
    if (call->Matches(name)) call->Cancel();
  }
}

bool Component::HasCall(std::string_view name) const {
  return std::ranges::any_of(calls_, [name](const Ref<DelayedCall>& call) { return call->Matches(name); });
}

void Component::OnFixedStep() { idle_phases_ |= 1 << LifeCycle::kFixedStep; }
void Component::OnFrame() { idle_phases_ |= 1 << LifeCycle::kFrame; }
void Component::OnLateFrame() { idle_phases_ |= 1 << LifeCycle::kLateFrame; }
void Component::OnEndOfFrame() { idle_phases_ |= 1 << LifeCycle::kEndOfFrame; }
