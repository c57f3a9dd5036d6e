#include "server/http/call_lanes.h"

#include <atomic>
#include <future>

#include "testing.h"

namespace {

using namespace std::chrono_literals;

// A lane whose piece is held up holds up none of the others, and its own next pieces wait for it, in their order.
TEST(CallLanes, ALanesWorkRunsInOrderAndBesideTheOtherLanes) {
  CallLanes lanes(3, {.inFlight = 100, .burst = 100});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::mutex mutex;
  List<std::string> ran;
  const auto note = [&](std::string what) {
    const std::lock_guard lock(mutex);
    ran.Add(std::move(what));
  };
  lanes.Add("slow", [&, released] { released.wait(), note("slow 1"); });
  for (int i = 2; i <= 4; ++i) lanes.Add("slow", [&, i] { note(Format("slow {0}", i)); });
  std::atomic<int> others = 0;
  for (int i = 0; i < 50; ++i) lanes.Add(Format("other {0}", i % 5), [&] { ++others; });
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (others < 50 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(others.load(), 50) << "the other lanes waited for the held-up one";
  {
    const std::lock_guard lock(mutex);
    EXPECT_TRUE(ran.Empty()) << "a piece ran before the one ahead of it in its lane";
  }
  release.set_value();
  while (true) {
    {
      const std::lock_guard lock(mutex);
      if (ran.Count() == 4 || std::chrono::steady_clock::now() > end + 5s) break;
    }
    std::this_thread::sleep_for(1ms);
  }
  const std::lock_guard lock(mutex);
  EXPECT_EQ(ran, (List<std::string>{"slow 1", "slow 2", "slow 3", "slow 4"}));
}

// A bounded lane takes so many pieces at once and so many a second; an unbounded one, and the other lanes, are not
// held to what it spent.
TEST(CallLanes, ABoundedLaneTurnsAwayWhatIsTooManyOrTooFast) {
  CallLanes lanes(2, {.inFlight = 3, .burst = 5, .perSecond = 1});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lanes.Add("busy", [released] { released.wait(); }), CallLanes::Taken::Yes);
  EXPECT_EQ(lanes.Add("busy", [] {}), CallLanes::Taken::TooMany);
  EXPECT_EQ(lanes.Add("busy", [] {}, false), CallLanes::Taken::Yes);
  EXPECT_EQ(lanes.Add("quiet", [] {}), CallLanes::Taken::Yes);
  release.set_value();

  // Its burst of five, each taken once there is room among the three at once; then the sixth comes too fast.
  for (int i = 0; i < 5; ++i) {
    CallLanes::Taken taken = CallLanes::Taken::TooMany;
    while ((taken = lanes.Add("fast", [] {})) == CallLanes::Taken::TooMany) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(taken, CallLanes::Taken::Yes) << i;
  }
  CallLanes::Taken sixth = CallLanes::Taken::TooMany;
  while ((sixth = lanes.Add("fast", [] {})) == CallLanes::Taken::TooMany) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(sixth, CallLanes::Taken::TooFast);
  EXPECT_EQ(lanes.Add("other", [] {}), CallLanes::Taken::Yes);
}

// The idle work gets a turn only while no lane has work waiting, and one thread at a time.
TEST(CallLanes, IdleWorkRunsWhenNoLaneWaits) {
  CallLanes lanes(3, {});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> steps = 0, atOnce = 0, mostAtOnce = 0;
  for (int i = 0; i < 3; ++i) lanes.Add(Format("lane {0}", i), [released] { released.wait(); });
  lanes.Add("lane 0", [] {});  // waits behind the first
  lanes.WhenIdle([&] {
    mostAtOnce = std::max(mostAtOnce.load(), ++atOnce);
    std::this_thread::sleep_for(1ms);
    --atOnce;
    return ++steps < 20;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(steps.load(), 0);
  release.set_value();
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (steps < 20 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(steps.load(), 20);
  EXPECT_EQ(mostAtOnce.load(), 1);
}

}  // namespace
