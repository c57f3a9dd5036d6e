/*
 * Times two costs of the scene engine: loading and unloading a whole list screen, and one engine
 * step over many running tweens and routines. Each benchmark builds its engine and input before
 * its timed loop.
 */
#include <benchmark/benchmark.h>

#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/tween.h"

namespace {

// Loading and unloading a list screen of 301 nodes. With argument 1 its file is also read and expanded each time, as on
// the first opening.
void LoadSceneOf300Nodes(benchmark::State& state) {
  // Declared before the engine, so the folder is destroyed after it.
  const File::TemporaryFolder assets;
  File::WriteAtomic(assets.Path() + "/templates/BenchRow.xml", R"(<Template title=""><Node>
      <Node name="back" component="BoxCollider" size="400 60 0" isTrigger="true"/>
      <Node name="icon" pos="-160 0" component="ScaleTweener" from="0.8" to="1" enabled="false"/>
      <Node name="{title}" component="AlphaTweener" from="0" to="1" onFinished="PlayReverse" enabled="false"/>
      <Node name="button" pos="150 0" component="Spring" strength="12" enabled="false"/></Node></Template>)");
  std::string xml = "<Scene name='Bench'><Node name='list'>";
  // Each row expands to its template's root and four children, so 60 rows make 300 nodes and the
  // list node is the 301st; row 2 sits at y -128.
  for (int row = 0; row < 60; ++row) xml += Format("<BenchRow title='Row {0}' pos='0 {1}'/>", row, row * -64);
  xml += "</Node></Scene>";
  File::WriteAtomic(assets.Path() + "/scenes/Bench.xml", xml);

  Engine engine({.extra_asset_roots = {assets.Path()}});
  for (auto _ : state) {
    // The step that follows is timed along with the load and unload.
    Scenes::Unload(state.range(0) ? Scenes::LoadText(xml) : Scenes::LoadNow("Bench"));
    engine.Step();
  }
}
BENCHMARK(LoadSceneOf300Nodes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Never finishes, so each started routine is still there to resume on every later frame.
Routine Idle() {
  while (true) co_await NextFrame();
}

void FrameOf100TweensAndRoutines(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 100; ++i) {
    Tween::Move(Node::Create("mover"), {100, 0, 0}, 1).Eased(Ease::InOutSine).PingPong();
    engine.Host().StartRoutine(Idle());
  }
  for (auto _ : state) engine.Step();
}
BENCHMARK(FrameOf100TweensAndRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace
