/*
 * Moves work between threads: posted actions wait in one locked list until Drain runs them, and a
 * Worker runs a job on its own thread and signals the end through an atomic flag.
 */
#include "platform/scene/main_queue.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/scene/life_cycle.h"

namespace {

std::atomic<int> running_workers = 0;
std::mutex queue_mutex;
std::vector<std::function<void()>> queue;

// Empties the list under the lock but leaves running to the caller, so an action may itself Post
// without a deadlock; what it posts waits for the next Drain.
std::vector<std::function<void()>> TakeQueued() {
  const std::lock_guard lock(queue_mutex);
  return std::exchange(queue, {});
}

}  // namespace

void MainQueue::Post(std::function<void()> action) {
  const std::lock_guard lock(queue_mutex);
  queue.push_back(std::move(action));
}

void MainQueue::Drain() {
  for (const std::function<void()>& action : TakeQueued()) RunGuarded(action);
}

void MainQueue::Clear() { TakeQueued(); }

struct Worker::State {
  std::function<void()> job;  // kept here so that its captures are freed by the thread that made them
  std::atomic<bool> done = false;
  std::thread thread;
};

Worker::Worker(std::function<void()> job, Priority priority) : state_(std::make_unique<State>()) {
  state_->job = std::move(job);
  ++running_workers;
  state_->thread = std::thread([state = state_.get(), priority] {
    // On Linux this lowers the priority of this one thread, not of the process.
    if (priority == Priority::Low) setpriority(PRIO_PROCESS, gettid(), 10);
    RunGuarded(state->job);
    // Pairs with the acquire in IsDone, which makes the job's writes visible to the reader.
    state->done.store(true, std::memory_order_release);
    --running_workers;
  });
}

Worker::~Worker() { Wait(); }

bool Worker::IsDone() const { return state_->done.load(std::memory_order_acquire); }

bool Worker::AnyRunning() { return running_workers > 0; }

void Worker::Wait() {
  if (state_->thread.joinable()) state_->thread.join();
}
