/*
 * Times the battle engine on one typical battle: copying its state, making a single attack, and
 * replaying a recorded log. Each benchmark builds its own `TypicalBattle` and plays it as far as
 * it needs with `Play`. The replays feed the recorded actions to a new engine made from `Generate`
 * of the same battle, as a log only fits the battle it was played in.
 */
#include <benchmark/benchmark.h>

#include <chrono>

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "bench/skilled_battle.h"
#include "data/master/master_monster.h"
#include "data/master/master_monster_skill.h"

namespace {

constexpr int kTurns = 30;

// Neighbouring literals with no comma between them join into one string, so a skill may span two
// lines; a comma at such a break would split it into two broken skills.
const List<const char*> kTypicalSkills = {
    "'CardMagic': 'IncreaseAtk', 'CardTarget': 'Me', 'ActivateTiming': 'BeforeAttackReady', 'Param1': [0.3]",
    "'CardMagic': 'IncreaseAtkBuff', 'CardTarget': 'SameElement', 'ActivateTiming': 'Wait', 'Param1': [0.1]",
    "'UserMagic': 'Shield', 'ActivateTiming': 'BeforeAttackReady', 'LeaderSkill': true, 'Param1': [2], "
    "'Param2': [40]",
    "'MonMagic': 'Poison', 'MonTarget': 'Target', 'ActivateTiming': 'OnHit', 'Param1': [2], 'Param2': [15]",
    "'CardMagic': 'MassAttack', 'CardTarget': 'Me', 'ActivateTiming': 'BeforeAttackReady', "
    "'ActivateCondition': 'Flush'",
    "'CardMagic': 'Critical', 'CardTarget': 'Me', 'ActivateTiming': 'BeforeAttackReady', "
    "'ActivateCondition': 'Left|Right', 'Param1': [0.3]",
    "'UserMagic': 'RecoverHP', 'ActivateTiming': 'BeforeDiscard', 'Param1': [0.05]",
};

// A deck of 27 cards with two skills each, against three monsters with skills that last for more than thirty turns.
class TypicalBattle : public SkilledBattle {
 public:
  TypicalBattle() : SkilledBattle(kTypicalSkills, 3) {
    const auto fury = AddRow(Tables().MasterMonsterSkill,
                             "'Type': 'Fury', 'Condition': 'AfterAttack', 'ActivateChance': 0.5, 'Param1': 0.05");
    Tables().MasterMonster[0]->Skill = {fury->ID};
    Tables().MasterMonster[1]->Skills = {Json(R"({'Cndt': {'Type': 'MSC_MonsterEvent', 'Event': 'AllTurnPassed'},
                                                  'Do': {'Type': 'MSRecover', 'Ratio': 0.001}})")};
    SetStages({{0, 1, 2}}, 50, 0.2);
  }

  using BattleTest::Generate;
};

// Budget: 50 us.
void CloneBattleState(benchmark::State& state) {
  const TypicalBattle battle;
  // The state comes from a battle ten turns in, not from a fresh deal, and the reference keeps it
  // alive after its engine is gone.
  const auto snapshot = battle.Play(10)->battleStatus;
  // The copy is a temporary, so freeing it is part of the time. `DoNotOptimize` keeps the compiler
  // from dropping the unused result.
  for (auto _ : state) benchmark::DoNotOptimize(Clone(snapshot));
}
BENCHMARK(CloneBattleState)->Unit(benchmark::kMicrosecond);

// What the screen makes on every hover.
void PreviewCopyBattleState(benchmark::State& state) {
  const TypicalBattle battle;
  const auto snapshot = battle.Play(10)->battleStatus;
  for (auto _ : state) benchmark::DoNotOptimize(snapshot->PreviewCopy());
}
BENCHMARK(PreviewCopyBattleState)->Unit(benchmark::kMicrosecond);

// Budget: 20 us at the median of a battle's attacks, making and freeing the message tree included.
void AttackAction(benchmark::State& state) {
  const TypicalBattle battle;
  for (auto _ : state) {
    // Attacks change the battle, so each pass plays a new one. Making it costs nothing in the
    // figure, which holds only the time set by hand below.
    const auto engine = battle.Play(0);
    List<double> seconds;
    for (int turn = 0; turn < kTurns; ++turn) {
      const auto start = std::chrono::steady_clock::now();
      engine->Action(New<UserAction>("Attack", turn % FIELD_SIZE));
      seconds.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    seconds.Sort();
    // Of the 30 sorted times this takes the one at index 15, so a few slow attacks do not move it.
    state.SetIterationTime(seconds[kTurns / 2]);
  }
}
BENCHMARK(AttackAction)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

// Budget: 8 us for each action of a replay, which no screen watches: the server's check, a resumed battle, the soak.
void ReplayedAction(benchmark::State& state) {
  const TypicalBattle battle;
  const List<Ref<UserAction>> log = battle.Play(kTurns)->battleStatus->userActions;
  for (auto _ : state) {
    state.PauseTiming();
    const auto engine = New<GameMaster>(battle.Generate());
    // The engine gets copies, so nothing it does to an action can reach the log that the next pass
    // starts from.
    const auto actions = log.Select([](const Ref<UserAction>& action) { return action->Clone(); });
    state.ResumeTiming();
    // The engine and the copies are freed at the end of the pass with the clock running, so that
    // is timed too.
    engine->HandleActions(actions);
  }
  state.SetItemsProcessed(state.iterations() * log.Count());
  // The rate is actions per second over all passes, and inverting it gives seconds per action: a
  // pass of 3 ms over 30 actions reads as 100 us.
  state.counters["per_action"] = benchmark::Counter(
      static_cast<double>(log.Count()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ReplayedAction)->Unit(benchmark::kMillisecond);

// Budget: 0.6 ms, from the seed and the log's JSON to the last state.
void ReplayThirtyTurns(benchmark::State& state) {
  const TypicalBattle battle;
  const std::string log = Util::SerializeJson(battle.Play(kTurns)->battleStatus->userActions);
  for (auto _ : state) {
    // Nothing is paused here: dealing the battle, parsing the log and freeing the engine all
    // count.
    New<GameMaster>(battle.Generate())->HandleActions(Util::DeserializeJson<List<Ref<UserAction>>>(log));
  }
}
BENCHMARK(ReplayThirtyTurns)->Unit(benchmark::kMillisecond);

}  // namespace
