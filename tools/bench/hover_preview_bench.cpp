#include <benchmark/benchmark.h>

#include "battle/engine/game_master.h"
#include "battle/view/game_view_fixture.h"
#include "bench/skilled_battle.h"

namespace {

const List<const char*> kHoverSkills = {
    "'CardMagic': 'IncreaseAtk', 'CardTarget': 'Me', 'ActivateTiming': 'BeforeAttackReady', 'Param1': [0.3]",
    "'CardMagic': 'IncreaseAtkBuff', 'CardTarget': 'SameElement', 'ActivateTiming': 'Wait', 'Param1': [0.1]",
    "'UserMagic': 'Shield', 'ActivateTiming': 'BeforeAttackReady', 'LeaderSkill': true, 'Param1': [2], "
    "'Param2': [40]",
};

// A deck whose cards all carry skills that the combination and the swap preview weigh.
class HoverBattle : public SkilledBattle {
 public:
  HoverBattle() : SkilledBattle(kHoverSkills, 1) {}
};

// Budget: 1 ms, with the board's own work. What the battle screen asks of the rules when a held card comes over a
// place: an engine of its own on a copy of the battle, the two cards exchanged there and the combinations recomputed.
void HoverPreviewRules(benchmark::State& state) {
  const HoverBattle battle;
  const auto live = battle.Play(6);
  for (auto _ : state) {
    const auto preview = GameMaster::Preview(*live->battleStatus);
    preview->testfunc(0, 1);
    benchmark::DoNotOptimize(preview->UpdateCombination());
  }
}
BENCHMARK(HoverPreviewRules)->Unit(benchmark::kMicrosecond);

// The first campaign battle on its screen, rebuilt from its state as a resumed battle is.
class BoardOnScreen : public GameViewTest {
 public:
  BoardOnScreen() {
    view->ForceUpdateBattleScene();
    Settle();
  }

  Handle<GameView> Screen() const { return view; }
  void Step(float seconds) { engine->StepFor(seconds); }

 private:
  void TestBody() override {}
};

// Budget: 1 ms. A hand card held over the middle field card: the previewed numbers, the held copy's stats and the
// card that makes way, all of the screen's own work included.
void HoverPreviewOnTheBoard(benchmark::State& state) {
  BoardOnScreen board;
  const Handle<GameView> view = board.Screen();
  for (auto _ : state) {
    view->SwapPreview(4, 1);
    state.PauseTiming();
    view->RollbackCombination();
    view->CancelPreview(0.15f);
    board.Step(0.2f);
    state.ResumeTiming();
  }
}
BENCHMARK(HoverPreviewOnTheBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
