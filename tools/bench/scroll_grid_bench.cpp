#include <benchmark/benchmark.h>

#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/lists/scroll_grid_on_screen.h"

namespace {

// A frame of scrolling, without drawing. The item objects and their binding cost the same whatever the number of items;
// what grows with it is the walk over the tiles, one light widget a cell.
void ScrollVirtualGrid(benchmark::State& state) {
  constexpr float kUnitsPerFrame = 20;

  Engine engine;
  const Ref<Scene> scene = Scenes::LoadText(R"(<Scene name="Grid"><UIRoot><ScrollView id="view" size="480 720">
      <ScrollGridOnScreen gridBound="#view" pos="0 360" cellWidth="120" cellHeight="160" pivotOnTile="Center">
        <Plate id="objTemplate" style="card" size="110 150"><Sprite sprite="Gold"/><Label anchor="bottom 8"/></Plate>
      </ScrollGridOnScreen></ScrollView></UIRoot></Scene>)");
  const Handle<ScrollView> view = scene->Find<ScrollView>();
  const Handle<ScrollGridOnScreen> grid = scene->Find<ScrollGridOnScreen>();
  grid->Init(static_cast<int>(state.range()),
             [](Handle<Node> cell, int index) { cell->GetInChildren<Label>()->SetText(ToText(index)); });
  engine.StepFrames(2);

  const float way = view->ContentBounds().height - view->Height();
  float scrolled = 0;
  float step = kUnitsPerFrame;
  for (auto _ : state) {
    if (scrolled + step < 0 || scrolled + step > way) step = -step;
    scrolled += step;
    view->SetScroll({0, -scrolled});
    engine.Step();
  }
}
BENCHMARK(ScrollVirtualGrid)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
