#include "dev/resident_memory.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "dev/commands.h"

namespace ResidentWatch {

double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::atof(line.c_str() + 6) / 1024;  // given in kB
  }
  return 0;
}

namespace {

constexpr int kFewestJudged = 6;
constexpr double kLeastWarmUpSeconds = 300;
constexpr double kLeastLeakMB = 32;
constexpr double kLeastLeakShare = 0.1;

}  // namespace

Verdict Judge(const List<double>& megabytes, double secondsApart) {
  Verdict verdict;
  if (megabytes.Empty()) {
    verdict.why = "no samples";
    return verdict;
  }
  verdict.startMB = megabytes.First();
  verdict.endMB = megabytes.Last();
  for (const double each : megabytes) verdict.peakMB = std::max(verdict.peakMB, each);
  const int first =
      std::max({1, megabytes.Count() / 4, static_cast<int>(std::ceil(kLeastWarmUpSeconds / secondsApart))});
  const int count = megabytes.Count() - first;
  if (count < kFewestJudged) {
    verdict.why = Format("{0} samples after the warm-up of {1} are too few to judge", std::max(count, 0), first);
    return verdict;
  }
  // Least squares over the samples after the warm-up, with their places as the time.
  double meanX = 0, meanY = 0;
  for (int i = 0; i < count; ++i) {
    meanX += i;
    meanY += megabytes[first + i];
  }
  meanX /= count;
  meanY /= count;
  double covariance = 0, variance = 0;
  for (int i = 0; i < count; ++i) {
    covariance += (i - meanX) * (megabytes[first + i] - meanY);
    variance += (i - meanX) * (i - meanX);
  }
  const double slope = covariance / variance;
  const double warmed = meanY - slope * meanX;  // where the line begins
  verdict.judged = true;
  verdict.growthMB = slope * (count - 1);
  const double allowed = std::max(kLeastLeakMB, kLeastLeakShare * warmed);
  verdict.leak = verdict.growthMB > allowed;
  verdict.why = Format("after the warm-up it {0} {1:0.0} MB from {2:0.0} MB, {3} the {4:0.0} MB that a leak takes",
                       verdict.growthMB >= 0 ? "grew by" : "fell by", std::abs(verdict.growthMB), warmed,
                       verdict.leak ? "more than" : "within", allowed);
  return verdict;
}

}  // namespace ResidentWatch

namespace {

constexpr int kEventsAPart = 1000;  // of the random player's, between which the clock is looked at

// Takes a sample at the end of each interval on a thread of its own, so that a long screen or a battle does not delay
// it, and prints each as it comes. The first comes one interval into play, when the game has started.
class Sampler {
 public:
  Sampler(double everySeconds, std::ostream& out) : every_(everySeconds), out_(out) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Sampler() { Stop(); }

  List<double> Stop() {
    {
      const std::lock_guard lock(mutex_);
      if (stopped_) return samples_;
      stopped_ = true;
    }
    woken_.notify_all();
    thread_.join();
    return samples_;
  }

 private:
  void Run() {
    const auto begun = std::chrono::steady_clock::now();
    for (int next = 1;; ++next) {
      std::unique_lock lock(mutex_);
      if (woken_.wait_until(lock, begun + std::chrono::duration<double>(every_ * next), [this] { return stopped_; }))
        return;
      lock.unlock();
      Take();
    }
  }

  void Take() {
    const double megabytes = ResidentWatch::ResidentMegabytes();
    const std::lock_guard lock(mutex_);
    samples_.Add(megabytes);
    out_ << Format("resident sample {0} at {1:0} s: {2:0.0} MB\n", samples_.Count(), Clock::MonotonicSeconds() - began_,
                   megabytes)
         << std::flush;
  }

  const double every_;
  std::ostream& out_;
  const double began_ = Clock::MonotonicSeconds();
  std::mutex mutex_;
  std::condition_variable woken_;
  bool stopped_ = false;
  List<double> samples_;
  std::thread thread_;
};

}  // namespace

int PlayForResidentMemory(double seconds, double sampleEvery, uint64_t seed, bool drawn) {
  if (drawn) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The random player's own reports go to a text of their own, and are shown only when they found a fault.
  std::ostream out(std::cout.rdbuf());
  std::ostringstream report;
  std::streambuf* const printed = std::cout.rdbuf(report.rdbuf());
  const File::TemporaryFolder folder;
  int parts = 0, faulty = 0;
  List<double> samples;
  try {
    Sampler sampler(sampleEvery, out);
    const double end = Clock::MonotonicSeconds() + seconds;
    // One player on one device and server folder throughout: each part starts the game and the server again on them.
    while (Clock::MonotonicSeconds() < end) {
      report.str("");
      const int result = RunMonkey(seed + parts, kEventsAPart, folder.Path(), true, drawn);
      ++parts;
      if (result != 0) {
        ++faulty;
        out << Format("the random player found faults in part {0}:\n{1}\n", parts, report.str()) << std::flush;
      }
    }
    samples = sampler.Stop();
  } catch (...) {
    std::cout.rdbuf(printed);
    throw;
  }
  std::cout.rdbuf(printed);
  const ResidentWatch::Verdict verdict = ResidentWatch::Judge(samples, sampleEvery);
  out << Format("resident: {0}\n", verdict.why);
  if (verdict.leak) out << "RESIDENT MEMORY LEAKS: it kept climbing while the game was played\n";
  out << Format(
             "resident start {0:0.0} MB peak {1:0.0} MB end {2:0.0} MB growth {3:0.0} MB leak {4} parts {5} "
             "faulty {6}",
             verdict.startMB, verdict.peakMB, verdict.endMB, verdict.growthMB,
             !verdict.judged ? "unjudged"
             : verdict.leak  ? "yes"
                             : "no",
             parts, faulty)
      << std::endl;
  return verdict.leak || faulty > 0 ? 1 : 0;
}
