#include "server/http/call_lanes.h"

namespace {

// Past this many lanes, those with nothing in flight and a full bucket are forgotten: they would start the same anew.
constexpr size_t kMostLanesKept = 20'000;

}  // namespace

CallLanes::CallLanes(int threads, Bounds bounds) : bounds_(bounds) {
  for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { Serve(); });
}

CallLanes::~CallLanes() { Stop(); }

void CallLanes::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

CallLanes::Taken CallLanes::Add(const std::string& name, std::function<void()> work, bool bounded) {
  const double now = Clock::MonotonicSeconds();
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return Taken::Yes;  // and never runs, as the server ends
    if (lanes_.size() >= kMostLanesKept) ForgetQuietLanes(now);
    const auto [place, made] = lanes_.try_emplace(name);
    Lane& lane = place->second;
    if (made) lane.units = bounds_.burst, lane.at = now;
    if (bounded) {
      if (lane.inFlight >= bounds_.inFlight) return Taken::TooMany;
      lane.units = std::min(bounds_.burst, lane.units + (now - lane.at) * bounds_.perSecond);
      lane.at = now;
      if (lane.units < 1) return Taken::TooFast;
      lane.units -= 1;
    }
    lane.waiting.push_back(std::move(work));
    ++lane.inFlight;
    // A lane that runs is queued again when its piece ends; one that waits is queued already.
    if (lane.running || lane.waiting.size() > 1) return Taken::Yes;
    ready_.push_back(name);
  }
  wake_.notify_one();
  return Taken::Yes;
}

void CallLanes::Run(std::function<void()> work) {
  std::string name;
  {
    const std::lock_guard lock(mutex_);
    name = Format("\n{0}", ++ownLanes_);  // no caller's lane begins so
  }
  Add(name, std::move(work), false);
}

void CallLanes::WhenIdle(std::function<bool()> work) {
  {
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(work));
  }
  wake_.notify_one();
}

void CallLanes::ForgetQuietLanes(double now) {
  std::erase_if(lanes_, [&](const auto& each) {
    const Lane& lane = each.second;
    return lane.inFlight == 0 && lane.units + (now - lane.at) * bounds_.perSecond >= bounds_.burst;
  });
}

void CallLanes::Serve() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stopping_ || !ready_.empty() || (!idle_.empty() && !idleRunning_); });
    if (stopping_) return;
    if (ready_.empty()) {
      std::function<bool()> work = std::move(idle_.front());
      idle_.pop_front();
      idleRunning_ = true;
      lock.unlock();
      bool more = false;
      try {
        more = work();
      } catch (const std::exception& error) {
        Log::Exception(error);
      }
      lock.lock();
      idleRunning_ = false;
      if (more) idle_.push_front(std::move(work));
      if (!idle_.empty()) wake_.notify_one();
      continue;
    }
    const std::string name = std::move(ready_.front());
    ready_.pop_front();
    Lane& lane = lanes_.at(name);  // its work keeps it
    std::function<void()> work = std::move(lane.waiting.front());
    lane.waiting.pop_front();
    lane.running = true;
    lock.unlock();
    try {
      work();
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
    work = nullptr;  // what it holds goes before the lane is counted free
    lock.lock();
    Lane& ran = lanes_.at(name);
    ran.running = false;
    --ran.inFlight;
    if (!ran.waiting.empty()) {
      ready_.push_back(name);
      wake_.notify_one();
    }
  }
}
