#include <benchmark/benchmark.h>

#include "battle/battle_fixture.h"
#include "battle/engine/game_master.h"
#include "battle/model/user_action.h"
#include "battle/view/game_view_fixture.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"

namespace {

// A deck whose cards all carry skills that the combination and the swap preview weigh.
class SkilledBattle : public BattleTest {
 public:
  SkilledBattle() {
    const List<int> skills =
        List<const char*>{
            "'CardMagic': 'IncreaseAtk', 'CardTarget': 'Me', 'ActivateTiming': 'BeforeAttackReady', 'Param1': [0.3]",
            "'CardMagic': 'IncreaseAtkBuff', 'CardTarget': 'SameElement', 'ActivateTiming': 'Wait', 'Param1': [0.1]",
            "'UserMagic': 'Shield', 'ActivateTiming': 'BeforeAttackReady', 'LeaderSkill': true, 'Param1': [2], "
            "'Param2': [40]",
        }
            .Select([](const char* fields) { return AddMasterSkill(fields)->ID; });
    for (const auto& card : Tables().MasterCard) {
      card->Skill1 = skills[card->ID % skills.Count()];
      card->Skill2 = skills[(card->ID + 1) % skills.Count()];
    }
  }

  Ref<GameMaster> Played(int turns) const {
    const auto engine = StartBattle();
    for (int turn = 0; turn < turns; ++turn) {
      engine->Action(New<UserAction>("SwapCard", turn % FIELD_SIZE, 0));
      engine->Action(New<UserAction>("Attack", turn % FIELD_SIZE));
    }
    return engine;
  }

 private:
  void TestBody() override {}
};

// Budget: 1 ms, with the board's own work. What the battle screen asks of the rules when a held card comes over a
// place: an engine of its own on a copy of the battle, the two cards exchanged there and the combinations recomputed.
void HoverPreviewRules(benchmark::State& state) {
  const SkilledBattle battle;
  const auto live = battle.Played(6);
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
