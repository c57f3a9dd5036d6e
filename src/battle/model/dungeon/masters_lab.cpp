/*
 * Generates a masters lab run by drawing one layout per stage and raising the deltas from stage to
 * stage. The random state is set from the seed before the first draw, so the seed decides the
 * layouts.
 */
#include "battle/model/dungeon/generation.h"
#include "data/master/master_masters_lab.h"

void DungeonInfo::GenerateDungeon_MastersLab(const Ref<BattleSnapShot>& battleStatus, int seed) {
  const MasterTable& tables = MasterTable::Instance();
  const Ref<MasterMastersLab> lab = tables.MasterMastersLab[battleStatus->GetIntModID()];
  battleStatus->InitRandomState(seed);  // every run is new, even with a dungeon seed
  Img = Effect = "raid_012";

  Stages.Clear();
  for (int i = 0; i < lab->StageCnt; ++i) {
    const bool isLast = i == lab->StageCnt - 1;
    const auto layout =
        battleStatus->PickRandom(RowsWhere(tables.MasterMastersLabStage, [&](const MasterMastersLabStage& row) {
          // Both level bounds are inclusive, and the final stage draws from layouts of its own.
          return row.MinLabLevel <= lab->BigLevel && lab->BigLevel <= row.MaxLabLevel && row.IsLastStage == isLast;
        }));
    // Each step up is larger than the one before by `stepGrowth`.
    const auto deltaOf = [i](double first, double step, double stepGrowth) {
      // With a first value of 1, a step of 0.5 and a growth of 0.1, the stages get 1, 1.5, 2.1 and
      // 2.8.
      return RoundHalfAway(first + step * i + (i - 1) * i * 0.5 * stepGrowth, 2);
    };
    DungeonGeneration::AddStage(*this, battleStatus, layout->Monsters,
                                deltaOf(lab->HealthDelta, lab->IncHealthDeltaBase, lab->IncHealthDeltaRatio),
                                deltaOf(lab->AttackDelta, lab->IncAtkDeltaBase, lab->IncAtkDeltaRatio));
  }
}
