#pragma once

#include "base/base.h"

class RoutineTask;
class RoutinePromise;

// Something a routine can `co_await`. Made by the functions below.
struct [[nodiscard]] RoutineWait {
  enum class Kind { Frame, GameTime, RealTime, FixedStep, EndOfFrame, Condition };

  Kind kind = Kind::Frame;
  double amount = 0;  // frames or seconds
  std::function<bool()> condition;

  bool await_ready() const { return false; }
  void await_suspend(std::coroutine_handle<RoutinePromise> routine);
  void await_resume() const {}
};

// Frames and both kinds of seconds last until the next frame at least.
RoutineWait NextFrame();
RoutineWait Frames(int count);
RoutineWait Seconds(float seconds);
RoutineWait RealSeconds(float seconds);
RoutineWait NextFixedStep();
RoutineWait EndOfFrame();
// Costs no frame when the condition already holds. It may capture the routine's locals by reference.
RoutineWait Until(std::function<bool()> condition);

// A function that runs over several frames. Calling it runs nothing: hand it to Component::StartRoutine, or
// `co_await` it from another routine, of which it then is a part. An error that escapes it is logged, and whoever
// waits for it goes on.
class [[nodiscard]] Routine {
 public:
  Routine() = default;  // ends at once
  Routine(Routine&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
  Routine& operator=(Routine other) noexcept {
    std::swap(frame_, other.frame_);
    return *this;
  }
  ~Routine();

  bool await_ready() const { return !frame_; }
  void await_suspend(std::coroutine_handle<RoutinePromise> caller);
  void await_resume() const {}

 private:
  friend class RoutinePromise;
  friend class RoutineTask;
  explicit Routine(std::coroutine_handle<RoutinePromise> frame) : frame_(frame) {}

  std::coroutine_handle<RoutinePromise> frame_;
};

// A started routine. `co_await` it to wait until it has ended or was stopped; an empty one has ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(Weak<RoutineTask> task) : task_(std::move(task)) {}

  bool IsRunning() const;
  // Takes effect at the routine's next wait, so a routine may stop itself and finish its step.
  void Stop() const;

  RoutineWait operator co_await() const;

 private:
  Weak<RoutineTask> task_;
};

// The compiler's side of a Routine. It keeps the object of a member routine alive for as long as the routine.
class RoutinePromise {
 public:
  RoutinePromise() = default;
  template <std::derived_from<Object> Self, class... Args>
  RoutinePromise(Self& self, Args&...) : self_(const_cast<std::remove_const_t<Self>*>(&self)) {}

  Routine get_return_object() { return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();

 private:
  friend class Routine;
  friend class RoutineTask;
  friend struct RoutineWait;

  Ref<Object> self_;
  RoutineTask* task_ = nullptr;
};

namespace routine_detail {

template <class T>
constexpr bool kOwnsItsValue = !std::is_reference_v<T> && !std::is_pointer_v<T> && !std::is_same_v<T, std::string_view>;

// The first parameter may also be the object of a member routine, or a lambda without captures.
template <class First>
consteval bool IsSafeFirst() {
  using Bare = std::remove_cvref_t<First>;
  if constexpr (std::is_reference_v<First>) {
    return std::is_base_of_v<Object, Bare> || std::is_empty_v<Bare>;
  } else {
    return kOwnsItsValue<First> && !std::is_base_of_v<Object, Bare>;
  }
}

}  // namespace routine_detail

template <>
struct std::coroutine_traits<Routine> {
  using promise_type = RoutinePromise;
};

template <class First, class... Rest>
struct std::coroutine_traits<Routine, First, Rest...> {
  static_assert(
      routine_detail::IsSafeFirst<First>() && (routine_detail::kOwnsItsValue<Rest> && ...),
      "A Routine outlives its call: it takes values (Ref, Handle, std::string), never references, pointers or "
      "views, is no capturing lambda, and as a method belongs to an Object.");
  using promise_type = RoutinePromise;
};
