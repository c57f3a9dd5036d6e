/*
 * Turns two snapshots of running clocks into the cost of one frame, and a run of frames into
 * benchmark counters. Start empties the list and switches the device's counting on, each Begin and
 * End pair adds one frame, and Report sums up the list. Begin and End must be called on the same
 * thread, since one of the clocks is the calling thread's own.
 */
#include "frame_times.h"

#include <time.h>

namespace {

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// At that share of the values in order.
double At(List<double> values, double share) {
  if (values.Empty()) return 0;
  values.Sort();
  // With 10 values, a share of 0.5 gives index 5, the sixth smallest. A share of 1 would give
  // index 10, so it is held to the last, 9.
  return values[std::min(values.Count() - 1, static_cast<int>(values.Count() * share))];
}

}  // namespace

FrameTimes::FrameTimes(GlDevice* device) : device_(device) {}

void FrameTimes::Start() {
  frames_.Clear();
  if (!device_) return;
  device_->counts = {};
  device_->countPixels = true;
  device_->countTime = true;
}

void FrameTimes::Stop() {
  if (!device_) return;
  device_->countPixels = false;
  device_->countTime = false;
}

FrameTimes::Reading FrameTimes::Read() const {
  Reading reading{.process = Seconds(CLOCK_PROCESS_CPUTIME_ID),
                  .thread = Seconds(CLOCK_THREAD_CPUTIME_ID),
                  .wall = Seconds(CLOCK_MONOTONIC)};
  if (device_) {
    reading.driver = device_->counts.driverSeconds;
    reading.counting = device_->counts.countingSeconds;
  }
  return reading;
}

void FrameTimes::Begin() { begun_ = Read(); }

void FrameTimes::End() {
  const Reading now = Read();
  const double counting = now.counting - begun_.counting;
  const double thread = now.thread - begun_.thread - counting;
  Frame frame;
  // If process, thread, driver and counting grew by 10, 6, 3 and 1 ms, then process is 9, driver
  // 2, game 3 and raster 4.
  frame.process = now.process - begun_.process - counting;
  frame.driver = now.driver - begun_.driver - counting;
  frame.game = thread - frame.driver;
  // The two clocks are read one after the other, so a frame without other threads' work could
  // otherwise come out slightly negative.
  frame.raster = std::max(frame.process - thread, 0.0);
  frame.wall = now.wall - begun_.wall - counting;
  frames_.Add(frame);
}

double FrameTimes::ProcessSeconds(double share) const {
  return At(frames_.Select([](const Frame& frame) { return frame.process; }), share);
}

void FrameTimes::Report(benchmark::State& state, const DeviceCounts& counts) const {
  // Without frames no counter is set, and the divisions by the count below are never reached.
  if (frames_.Empty()) return;
  const auto side = [this](double Frame::* part) {
    return frames_.Select([part](const Frame& frame) { return frame.*part * 1e3; });
  };
  const auto mean = [this](const List<double>& values) { return values.Sum() / static_cast<double>(frames_.Count()); };
  state.counters["process_p99_ms"] = At(side(&Frame::process), 0.99);
  state.counters["process_median_ms"] = At(side(&Frame::process), 0.5);
  state.counters["game_p99_ms"] = At(side(&Frame::game), 0.99);
  state.counters["game_median_ms"] = At(side(&Frame::game), 0.5);
  // The frame as long as it lasts on the clock, the rasteriser's threads filling in parallel: what the window shows.
  state.counters["wall_p99_ms"] = At(side(&Frame::wall), 0.99);
  state.counters["wall_median_ms"] = At(side(&Frame::wall), 0.5);
  // The main thread's whole frame, the game's and the driver's parts together: what a device's processor would spend,
  // its graphics chip taking the rasteriser's part.
  state.counters["main_thread_p99_ms"] =
      At(frames_.Select([](const Frame& frame) { return (frame.game + frame.driver) * 1e3; }), 0.99);
  state.counters["driver_ms"] = mean(side(&Frame::driver));
  state.counters["raster_ms"] = mean(side(&Frame::raster));
  // The counts are totals over the run: 45,000 calls in 900 frames give 50.
  state.counters["draw_calls"] = static_cast<double>(counts.drawCalls) / static_cast<double>(frames_.Count());
  state.counters["covered_kpx"] = counts.coveredPixels / 1e3 / static_cast<double>(frames_.Count());
}

double FrameTimes::MeanProcessSeconds() const {
  return frames_.Empty() ? 0 : frames_.Select([](const Frame& frame) { return frame.process; }).Sum() / frames_.Count();
}
