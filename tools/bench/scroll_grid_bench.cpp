#include <benchmark/benchmark.h>

#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/lists/scroll_grid_on_screen.h"

namespace {

// A frame of scrolling, without drawing. It must cost the same, within a fifth, whatever the number of items.
void ScrollVirtualGrid(benchmark::State& state) {
  constexpr float kUnitsPerFrame = 20;

  Engine engine;
  const Ref<Scene> scene = Scenes::LoadText(R"(<Scene name="Grid"><UIRoot><ScrollView size="480 720">
      <ScrollGridOnScreen anchor="top" cellWidth="120" cellHeight="160" pivotOnTile="Center">
        <Plate id="objTemplate" style="card" size="110 150"><Sprite sprite="Gold"/><Label anchor="bottom 8"/></Plate>
      </ScrollGridOnScreen></ScrollView></UIRoot></Scene>)");
  const Handle<ScrollView> view = scene->Find<ScrollView>();
  const Handle<ScrollGridOnScreen> grid = scene->Find<ScrollGridOnScreen>();
  grid->Init(static_cast<int>(state.range()),
             [](Handle<Node> cell, int index) { cell->GetInChildren<Label>()->SetText(ToText(index)); });
  engine.Step();

  const float way = grid->Height() - view->Height();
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
