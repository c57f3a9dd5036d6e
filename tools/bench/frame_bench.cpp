/*
 * Times two workloads: redrawing a crowded scene whose cards keep scaling, and loading and
 * dropping a long list. Both build their markup as text before the timed loop. In the first, each
 * frame steps the engine, collects a draw queue and has the painter turn it into a draw list, and
 * one such frame runs ahead of the timing to fill the counters.
 */
#include <benchmark/benchmark.h>

#include "platform/render/camera.h"
#include "platform/render/painter.h"
#include "platform/render/screen.h"
#include "platform/render/sprite_pages.h"
#include "platform/scene/front_end.h"
#include "platform/scene/scene.h"

namespace {

// A hundred cards of ten sprites and two outlined labels each, in four clipping panels.
std::string CrowdedScreen() {
  const std::array sprites{"slot_1",     "CharImg/warrior_1", "Gold",  "Cash",     "icon_star",
                           "icon_heart", "star_on",           "badge", "icon_lock"};
  std::string xml = "<Scene><UIRoot>";
  for (int panel = 0; panel < 4; ++panel) {
    // The panels are 240 high and stacked without gaps, at -360, -120, 120 and 360.
    xml += Format("<Panel clip='true' size='540 240' pos='0 {0}'>", panel * 240 - 360);
    for (int card = 0; card < 25; ++card) {
      // Five columns by five rows: card 7 falls in column 2 and row 1, so it sits at 0 -46.
      xml += Format("<Sprite name='card' sprite='slot_2' size='96 44' pos='{0} {1}'>", card % 5 * 104 - 208,
                    card / 5 * 46 - 92);
      // The sprites start 9 apart but are 20 wide, so neighbours overlap.
      for (int i = 0; i < 9; ++i)
        xml += Format("<Sprite sprite='{0}' size='20' anchor='left {1}'/>", sprites[i], i * 9);
      xml +=
          "<Label style='small outlined' text='Greywatch' anchor='top'/><Label style='value' text='12,480' "
          "anchor='bottom'/></Sprite>";
    }
    xml += "</Panel>";
  }
  return xml + "</UIRoot></Scene>";
}

// All that a frame costs before OpenGL: input, tweens, layout, ordering and triangles.
void FrameOf1000Sprites200Labels100Tweens(benchmark::State& state) {
  Engine engine;
  const std::unique_ptr<FrontEnd> front_end = OpenFrontEnd(engine, {.headless = true});
  for (Handle<Drawable> drawable : Scenes::LoadText(CrowdedScreen())->Roots()[0]->GetAllInChildren<Drawable>()) {
    if (drawable->GetNode()->Name() == "card") Tween::Scale(drawable, 0.9f, 1).Eased(Ease::InOutSine).PingPong();
  }
  DrawQueue queue;
  Painter painter;
  // The return type is spelled out because a plain auto would copy the draw list on each frame.
  const auto frame = [&]() -> const DrawList& {
    engine.Step();
    SpritePages::Shared().BeginFrame();
    queue.Collect();
    return painter.Paint(queue, *Camera::Interface(), Screen::Size());
  };
  const DrawList& first = frame();  // rasterises the art and the glyphs
  state.counters["draw_calls"] = static_cast<double>(first.Batches().size());
  state.counters["vertices"] = static_cast<double>(first.Vertices().size());
  for (auto _ : state) benchmark::DoNotOptimize(&frame());
}
BENCHMARK(FrameOf1000Sprites200Labels100Tweens)->Unit(benchmark::kMicrosecond);

// From its text to a settled first frame and away again: 60 rows of five widgets, with their texts measured.
void LoadScreenOf300Widgets(benchmark::State& state) {
  std::string xml = "<Scene><UIRoot><List anchor='fill 16'>";
  for (int row = 0; row < 60; ++row) {
    xml += Format(
        "<Plate style='row' height='72'><Sprite sprite='Gold' size='44' anchor='left 14'/>"
        "<Label text='Rune of Embers {0}' anchor='left 72' maxWidth='260' maxLines='1'/>"
        "<Button style='plain small' text='Equip' anchor='right 12'/></Plate>",
        row);
  }
  xml += "</List></UIRoot></Scene>";
  Engine engine;
  for (auto _ : state) {
    const Ref<Scene> scene = Scenes::LoadText(xml);
    engine.Step();
    Scenes::Unload(scene);
    // A frame after the unload is timed too, so that whatever the unload leaves for the next step
    // is not charged to the following iteration.
    engine.Step();
  }
}
BENCHMARK(LoadScreenOf300Widgets)->Unit(benchmark::kMillisecond);

}  // namespace
