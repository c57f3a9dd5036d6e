#pragma once

#include <benchmark/benchmark.h>

#include "base/base.h"
#include "platform/render/gl/gl_device.h"

// The processor time of a screen's frames, by side, as a device with a graphics chip would split it:
// - the game: the main thread's time outside the graphics device, the scenes, widgets, painting and lists;
// - the driver: the main thread's time inside the device's calls, up to the frame's handing over, with the software
//   rasteriser's setting up of triangles on that thread;
// - the rasteriser: every other thread of the process, the pixel filling that a graphics chip would do.
// The process is all three. The counting of covered pixels, which a player's frame never does, is left out of each.
class FrameTimes {
 public:
  // Without a device, a frame is the game's alone.
  explicit FrameTimes(GlDevice* device = nullptr);

  // Forgets the frames and the device's counts, and has the device count its time and pixels.
  void Start();
  // Before and after a frame, until OpenGL has done all of it.
  void Begin();
  void End();
  // Has the device stop counting.
  void Stop();

  int Frames() const { return static_cast<int>(frames_.Count()); }
  // Of the process's time, at that share of the frames in order of their time (0.99 is the 99th percentile).
  double ProcessSeconds(double share) const;
  double MeanProcessSeconds() const;

  // The columns that every screen frame's benchmark gives, per frame: `process_p99_ms`, `process_median_ms`,
  // `game_p99_ms`, `game_median_ms`, `wall_p99_ms`, `wall_median_ms`, `driver_ms`, `raster_ms`, `draw_calls` and
  // `covered_kpx`. A bench without a
  // device gives its own draw calls and covered pixels over all the frames.
  void Report(benchmark::State& state, const DeviceCounts& counts) const;
  void Report(benchmark::State& state) const { Report(state, device_->counts); }

 private:
  struct Frame {
    double process = 0, game = 0, driver = 0, raster = 0, wall = 0;
  };
  // The clocks as they stood at a moment: the process's and the main thread's, and the device's counts.
  struct Reading {
    double process = 0, thread = 0, driver = 0, counting = 0, wall = 0;
  };
  Reading Read() const;

  GlDevice* device_;
  Reading begun_;
  List<Frame> frames_;
};
