#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/hub/main_menu.h"
#include "app/startup/application.h"
#include "bench/newcomer_start.h"
#include "data/master/master_table.h"
#include "frame_times.h"
#include "platform/device/app_folders.h"
#include "platform/driver/driver.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/screen.h"
#include "platform/scene/rest.h"

namespace {

enum class Still { Title, Gift, Hub, HubOnDisplay };

// The game in a real window on the off-screen video driver, as far as the title a new player first sees, the day's
// gift over the hub after the first start, or the hub itself; or the hub in a window of the X display, where the
// window system may show the changed part of the window alone.
class StillScreen {
 public:
  explicit StillScreen(Still screen) {
    setenv("SDL_VIDEODRIVER", screen == Still::HubOnDisplay ? "x11" : "offscreen", 1);
    game_ = std::make_unique<Application>(LaunchOptions{});
    Driver driver(game_->GetEngine(), game_->GetFrontEnd());
    driver.WaitFor("allButton");
    if (screen == Still::Gift) {
      PlayNewcomerUntil(driver, "wait-for takeBtn");
      driver.WaitFor("takeBtn");
    }
    if (screen == Still::Hub || screen == Still::HubOnDisplay) PlayNewcomerUntil(driver, "expect gold");
    driver.Wait(3);                                    // for what comes in to come to rest
    for (int frame = 0; frame < 60; ++frame) Frame();  // uploads the art
  }
  ~StillScreen() {
    game_.reset();
    MasterTable::Instance().Reset();
    unsetenv("SDL_VIDEODRIVER");
  }

  FrameRenderer& Renderer() { return game_->GetEngine().Use<FrameRenderer>(); }
  GlDevice& Device() { return Renderer().Device(); }

  // One frame as the game's loop makes it, until OpenGL has drawn it all.
  void Frame() {
    game_->GetEngine().Step(Engine::kFrameSeconds, true);
    Device().Finish();
  }

 private:
  const AppFolders::Temporary install_;
  std::unique_ptr<Application> game_;
};

// What a frame of a screen at rest costs under Mesa's software rasteriser, in a 540 x 960 window: the CPU column is
// the process's time, the rasteriser's threads included, which is what a laptop's battery pays for a GPU's work. The
// goal is 60 frames a second on well under two cores, that is a frame in under 16 ms of wall time and 33 ms of CPU.
// The counters say what a frame draws, on average: overdraw is the pixels that triangles cover over the picture's own,
// and pass_overdraw the same for clearing, copying and effects; `FrameTimes` gives the time of 60 frames by side.
void StillScreenFrame(benchmark::State& state, Still screen) {
  if (screen == Still::HubOnDisplay && !std::getenv("DISPLAY")) {
    state.SkipWithError("there is no X display");
    return;
  }
  StillScreen game(screen);
  GlDevice& device = game.Device();
  state.SetLabel(device.Renderer());
  for (auto _ : state) game.Frame();
  // The counted frames are those of a screen left alone, whose idle motions hold still or go on at their resting pace.
  while (!ScreenRest::AtRest()) game.Frame();

  constexpr int kCounted = 60;
  FrameTimes times(&device);
  times.Start();
  for (int frame = 0; frame < kCounted; ++frame) {
    times.Begin();
    game.Frame();
    times.End();
  }
  times.Stop();
  const DeviceCounts counts = device.counts;
  times.Report(state, counts);
  // What the screen at rest costs a player who leaves it there: the share of a core at 60 frames a second.
  state.counters["cores_at_60fps"] = times.MeanProcessSeconds() * 60;
  // A frame drawn again only where it changed must be the frame drawn whole.
  const Image redrawn = game.Renderer().Redraw();
  if (redrawn.pixels != game.Renderer().Screenshot().pixels)
    state.SkipWithError("a redrawn frame differs from a whole one");
  const double picture =
      static_cast<double>(Screen::Width()) * Screen::Height() * Screen::RenderScale() * Screen::RenderScale();
  const auto per_frame = [](auto count) { return static_cast<double>(count) / kCounted; };
  state.counters["overdraw"] = per_frame(counts.coveredPixels) / picture;
  state.counters["unblended_overdraw"] = per_frame(counts.unblendedPixels) / picture;
  for (const auto [kind, name] : {std::pair{Brush::kImage, "images"},
                                  {Brush::kGlyph, "glyphs"},
                                  {Brush::kBox, "boxes"},
                                  {Brush::kSolid, "solids"}}) {
    state.counters[Format("overdraw_{0}", name)] = per_frame(counts.coveredByBrush.at(kind)) / picture;
  }
  state.counters["passes"] = per_frame(counts.passes);
  state.counters["pass_overdraw"] = per_frame(counts.passPixels) / picture;
  state.counters["texture_binds"] = per_frame(counts.textureChanges);
  state.counters["uploaded_kB"] = per_frame(counts.uploadedBytes) / 1e3;
}
BENCHMARK_CAPTURE(StillScreenFrame, Title, Still::Title)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StillScreenFrame, Gift, Still::Gift)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StillScreenFrame, Hub, Still::Hub)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StillScreenFrame, HubOnDisplay, Still::HubOnDisplay)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
