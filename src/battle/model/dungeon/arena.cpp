/*
 * Builds the dungeon for the two arena modes. Each entry point filters its own stage table, packs
 * its growth figures into a StageGrowth and hands both to GenerateRun, which draws a random layout
 * for each stage, scales the monsters and attaches rewards. Card selectors are then added to the
 * dungeon itself, while reward and continue boxes belong to single stages. The battle state
 * supplies the random picks, the box IDs, the comfort ratio and the user's coin rewards, so it
 * must be set up first.
 */
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/dungeon/generation.h"
#include "data/master/general_reward.h"
#include "data/master/master_arena.h"
#include "data/master/master_card.h"

using namespace DungeonGeneration;

namespace {

// How many stages a run has and how much stronger each is than the first.
struct StageGrowth {
  int stageCount;
  double baseDelta;
  double healthPerStage;
  double attackPerStage;
};

void AddRewardBox(StageInfo& stage, const Ref<BattleSnapShot>& battleStatus, int stageIndex,
                  const GeneralReward& reward) {
  const auto box =
      ExtraComponent::CreateExtraComponent(battleStatus, ComponentType::StageRewardBox, stageIndex, 0, kWholeBattle);
  // The reward is flattened into parameters here, whereas the continue box keeps a reference to
  // the reward record.
  box->Params = reward.ToDictionary();
  stage.ExtraComponents.Add(box);
}

void AddContinueBox(StageInfo& stage, const Ref<BattleSnapShot>& battleStatus, int stageIndex,
                    const Ref<GeneralReward>& reward) {
  auto box = New<IGPB_ArenaContinue>();
  box->ID = battleStatus->GetNextID();
  box->data = New<ArenaContinueData>();
  box->data->StageNum = stageIndex;
  box->data->reward = reward;
  stage.StartPopupBox.Add(box);
}

void AddCardSelector(DungeonInfo& dungeon, const Ref<BattleSnapShot>& battleStatus, int tier,
                     bool MasterCard::* isOffered) {
  auto offer = New<BigCardSelectorData>();
  offer->CandidateCnt = 6;
  offer->PickCnt = 3;
  offer->MaxMulliganCnt = 3;
  offer->MaxAdMulliganCnt = 1;
  offer->TargetTier = tier;
  offer->TotalCandidates = RowsWhere(MasterTable::Instance().MasterCard, [&](const MasterCard& card) {
                             return card.Tier == tier && card.*isOffered;
                           }).Select(&MasterCard::ID);
  auto box = New<IGPB_BigCardSelector>();
  box->ID = battleStatus->GetNextID();
  box->data = offer;
  dungeon.StartPopupBox.Add(box);
}

// A template because the two modes keep their layouts in different row types; both are used as
// MasterStage once picked.
template <class StageRow>
Ref<DungeonInfo> GenerateRun(const MasterArenaRules& arena, const List<Ref<StageRow>>& pool, const StageGrowth& growth,
                             const List<Ref<GeneralReward>>& rewards, const Ref<BattleSnapShot>& battleStatus) {
  auto dungeon = New<DungeonInfo>();
  // Stages are indexed from 0, so -1 stands before the first one.
  dungeon->currentStage = -1;
  SetBackground(*dungeon, arena.Img, arena.Effect);
  const double comfort = battleStatus->ComfortRatio;
  for (int i = 0; i < growth.stageCount; ++i) {
    // The pool isn't reduced by a pick, so the same layout can come up in several stages.
    const Ref<MasterStage> layout = battleStatus->PickRandom(pool);
    // Growth is linear in the stage index, and the first stage gets none. With HealthDelta 2,
    // baseDelta 1.5, healthPerStage 0.1 and index 3, that is 2 * 1.5 * 1.3 = 3.9; a comfort ratio
    // of 1.3 brings it down to 3. The ratio is a divisor and must not be zero.
    const double health = layout->HealthDelta * growth.baseDelta * (1 + growth.healthPerStage * i) / comfort;
    const double attack = layout->AttackDelta * growth.baseDelta * (1 + growth.attackPerStage * i) / comfort;
    const Ref<StageInfo> stage = AddEmptyStage(*dungeon);
    for (const int id : layout->Monsters) stage->AddMonster(battleStatus, id, health, attack);

    // There may be fewer rewards than stages; the stages past the end of the list get neither box.
    // The first stage gets no continue box even when it has a reward.
    if (rewards.HasIndex(i)) {
      AddRewardBox(*stage, battleStatus, i, *rewards[i]);
      if (i > 0) AddContinueBox(*stage, battleStatus, i, rewards[i]);
    }
    // Coins are independent of the reserved rewards, so a stage can carry two reward boxes.
    if (const auto coins = battleStatus->User->coinRewards.GetOr(i)) AddRewardBox(*stage, battleStatus, i, *coins);
  }
  return dungeon;
}

}  // namespace

Ref<DungeonInfo> DungeonInfo::GenerateArena(const Ref<MasterArena>& arena, const Ref<MasterArenaGrade>& grade,
                                            const List<Ref<GeneralReward>>& reservedRewards,
                                            const Ref<BattleSnapShot>& battleStatus) {
  const auto pool = RowsWhere(MasterTable::Instance().ArenaStage,
                              [&](const MasterArenaStage& row) { return row.ArenaID == arena->ID; });
  const StageGrowth growth{grade->StageCount, grade->StageBaseDelta, grade->StageHealthDelta, grade->StageAttackDelta};
  const auto dungeon = GenerateRun(*arena, pool, growth, reservedRewards, battleStatus);
  for (const int tier : {1, 2, 3}) AddCardSelector(*dungeon, battleStatus, tier, &MasterCard::ShowArena);
  return dungeon;
}

Ref<DungeonInfo> DungeonInfo::GenerateLegendArena(const Ref<MasterLegendArena>& arena,
                                                  const List<Ref<GeneralReward>>& reservedRewards,
                                                  const Ref<BattleSnapShot>& battleStatus) {
  const auto pool = RowsWhere(MasterTable::Instance().LegendArenaStage,
                              [&](const MasterLegendArenaStage& row) { return row.LegendArenaID == arena->ID; });
  // There is no grade here, so a base factor of 1 leaves the layout's own figures unscaled.
  const StageGrowth growth{arena->StageCount, 1, arena->StageHealthDelta, arena->StageAttackDelta};
  const auto dungeon = GenerateRun(*arena, pool, growth, reservedRewards, battleStatus);
  // The repeated 3 is deliberate input to the loop: it adds two separate selectors, each with its
  // own ID, over the same tier 3 cards.
  for (const int tier : {3, 3}) AddCardSelector(*dungeon, battleStatus, tier, &MasterCard::ShowLegendArena);
  return dungeon;
}
