#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "base/base.h"

// Runs work on threads of its own, in lanes: one lane's work runs in order, a piece at a time, and different lanes'
// side by side, each lane that has work waiting taking its turn in rotation, so that a lane with much work waiting
// holds up no other for longer than one of its pieces takes. A bounded lane takes only so many pieces at once, and
// only so many a second; what it turns down is for its caller to ask again after a pause.
class CallLanes {
 public:
  struct Bounds {
    int inFlight = 8;       // waiting or running at once
    double burst = 120;     // taken one after another after a quiet while
    double perSecond = 40;  // taken on and on
  };

  enum class Taken { Yes, TooMany, TooFast };

  CallLanes(int threads, Bounds bounds);
  ~CallLanes();  // Stop
  CallLanes(const CallLanes&) = delete;
  CallLanes& operator=(const CallLanes&) = delete;

  // From any thread, also from the work of a lane.
  Taken Add(const std::string& lane, std::function<void()> work, bool bounded = true);
  // Work in a lane of its own, unbounded.
  void Run(std::function<void()> work);
  // Runs `work` on one thread at a time whenever no lane has work waiting, again and again until it gives false.
  void WhenIdle(std::function<bool()> work);
  // Lets the running pieces end and drops the waiting ones. From any thread but the lanes' own.
  void Stop();

  int Threads() const { return static_cast<int>(threads_.size()); }

 private:
  struct Lane {
    std::deque<std::function<void()>> waiting;
    bool running = false;
    int inFlight = 0;
    double units = 0;  // of the rate's bucket
    double at = 0;     // when they were counted, in monotonic seconds
  };

  void Serve();
  void ForgetQuietLanes(double now);

  const Bounds bounds_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::unordered_map<std::string, Lane> lanes_;
  std::deque<std::string> ready_;  // the lanes that have work waiting and none running, longest waiting first
  std::deque<std::function<bool()>> idle_;
  bool idleRunning_ = false;
  bool stopping_ = false;
  uint64_t ownLanes_ = 0;
  std::vector<std::thread> threads_;
};
