/*
 * Builds the monster preview of a training battle from the monster IDs of its stages.
 */
#include "data/master/master_training_dungeon.h"

#include "data/master/master_monster.h"
#include "data/master/record_helpers.h"

List<Ref<MasterMonster>> MasterTrainingDungeon::GetMonsterList() const {
  // A single stage is previewed just as it will be fought.
  const bool asFought = Stages.Count() < 2;
  // With two or more stages, monsters flagged HideInPreview are left out; with one or none, the
  // flag is ignored.
  const StageList shown = Stages.Select([&](const Ref<TrainingDungeonStageInfo>& stage) {
    const auto isShown = [&](const TrainingDungeonMonsterInfo& monster) { return asFought || !monster.HideInPreview; };
    return RowsWhere(stage->Monsters, isShown).Select(&TrainingDungeonMonsterInfo::ID);
  });
  return asFought ? MonstersOfStages(shown) : DistinctMonstersOfStages(shown);
}
