#pragma once

#include "base/base.h"

// Actions posted from any thread run on the main thread at the start of the next frame, in posting order. What is still
// queued when the engine ends is dropped.
namespace MainQueue {
void Post(std::function<void()> action);
// Runs what was posted before this call. The engine calls it once a frame.
void Drain();
void Clear();
}  // namespace MainQueue

// A job on a thread of its own. The job must touch no node and share no Ref with the main thread. Destroying the
// worker waits for the job; an error that escapes the job is logged.
class Worker {
 public:
  enum class Priority { Low, Normal };

  explicit Worker(std::function<void()> job, Priority priority = Priority::Normal);
  ~Worker();

  // Once true, everything the job wrote can be read.
  bool IsDone() const;
  void Wait();

  static bool AnyRunning();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
