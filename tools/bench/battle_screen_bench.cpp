#include <benchmark/benchmark.h>

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/widgets/monster_viewer.h"
#include "frame_times.h"
#include "platform/render/camera.h"
#include "platform/render/painter.h"
#include "platform/render/screen.h"
#include "platform/render/sprite_pages.h"
#include "platform/render/text/glyph_cache.h"

namespace {

constexpr int kMonsters = 6;
constexpr int kFrames = 600;         // ten seconds of play
constexpr int64_t kHealth = 20'000;  // enough to outlast every round's answer

// The first campaign battle with its first stage filled up to six monsters, each wearing a looping poison cloud, and
// a player who stands through every round.
class SixMonstersOnScreen : public GameViewTest {
 public:
  SixMonstersOnScreen()
      : GameViewTest(7, 5, [](const Ref<BattleSnapShot>& dealt) {
          List<Ref<MonsterInfo>>& monsters = dealt->DungeonInfo->Stages[0]->Monsters;
          for (int i = 0; monsters.Count() < kMonsters; ++i) {
            const Ref<MonsterInfo> twin = Clone(monsters[i]);
            twin->ID = dealt->GetNextID();
            monsters.Add(twin);
          }
          // Six monsters answer every attack: with the first battle's health the player falls to the fourth answer,
          // and the rounds after it would time a board under the defeat box that refuses their attack.
          dealt->User->maxHP = dealt->User->initHP = dealt->User->currentHP = kHealth;
        }) {
    for (const Handle<MonsterViewer>& monster : view->MonsterViews()) {
      view->AddEffect("Battle/Debuff/Poison", monster->GetNode());
    }
    Settle();
  }

  Handle<GameView> Screen() const { return view; }
  // The actions that the battle has taken, and whether the player still stands to send more.
  int ActionsTaken() const { return master->battleStatus->userActions.Count(); }
  bool PlayerStands() const { return master->IsUserAlive(); }
  size_t Drawables() const { return queue_.Items().size(); }
  int MonstersShown() const { return view->MonsterViews().Count(); }

  // All that a frame costs before OpenGL, as the renderer does it for every camera. Gives the draw calls, and adds
  // them and the pixels that the lists cover to `counts`, where given, as a device would count a frame drawn whole.
  int Frame(DeviceCounts* counts = nullptr) {
    engine->Step();
    SpritePages::Shared().BeginFrame();
    GlyphCache::Shared().BeginFrame();
    queue_.Collect();
    int drawCalls = 0;
    for (const Handle<Camera>& camera : Camera::All()) {
      const DrawList& list = painter_.Paint(queue_, *camera, Screen::Size());
      drawCalls += static_cast<int>(list.Batches().size());
      if (counts) {
        CountCovered(list, camera->ViewProjection(), ToInt32(Screen::Size().x), ToInt32(Screen::Size().y), {}, 0,
                     *counts);
      }
    }
    if (counts) counts->drawCalls += drawCalls;
    return drawCalls;
  }

 private:
  void TestBody() override {}

  DrawQueue queue_;
  Painter painter_;
};

// Budget: 2 ms at the 99th percentile and 60 draw calls. Ten seconds of the board at rest with its six monsters and
// their clouds, then of an attack on them and its answer, frame by frame. The time column is the game's processor
// time a frame at the 99th percentile, all of it on the main thread, as the bench stops before OpenGL; the columns of
// `FrameTimes` read as those of the benches that draw, with a last round counting the lists' pixels apart.
void BattleScreenFrameWithSixMonsters(benchmark::State& state) {
  SixMonstersOnScreen board;
  if (board.MonstersShown() < kMonsters) return state.SkipWithError("the board shows fewer than six monsters");
  board.Frame();  // rasterises the art and the glyphs
  FrameTimes times;
  int mostDrawCalls = 0;
  // A round's attack goes at the first frame from its half on that the board is free for it, as one answer can outlast
  // the half of the next round; a round measures its attack only if the battle took it, and the player still stands.
  const auto play = [&](DeviceCounts* counts) {
    const int before = board.ActionsTaken();
    bool attacked = false;
    for (int frame = 0; frame < kFrames; ++frame) {
      if (frame >= kFrames / 2 && !attacked && !board.Screen()->waitingForProcess) {
        board.Screen()->SendUserAction("Attack", 1, 0);
        attacked = true;
      }
      times.Begin();
      const int drawCalls = board.Frame(counts);
      if (!counts) mostDrawCalls = std::max(mostDrawCalls, drawCalls);
      times.End();
    }
    return board.ActionsTaken() > before && board.PlayerStands();
  };
  for (auto _ : state) {
    times.Start();
    if (!play(nullptr)) return state.SkipWithError("a round's attack was refused, or the player fell to its answer");
    state.SetIterationTime(times.ProcessSeconds(0.99));
  }
  state.counters["median_us"] = times.ProcessSeconds(0.5) * 1e6;
  state.counters["most_draw_calls"] = mostDrawCalls;
  state.counters["drawables"] = static_cast<double>(board.Drawables());
  state.counters["cameras"] = static_cast<double>(Camera::All().Count());
  // The round that counts the pixels plays on from where the timed rounds ended.
  const FrameTimes timed = times;
  DeviceCounts counts;
  if (!play(&counts)) return state.SkipWithError("the counting round's attack was refused, or the player fell");
  timed.Report(state, counts);
}
BENCHMARK(BattleScreenFrameWithSixMonsters)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

}  // namespace
