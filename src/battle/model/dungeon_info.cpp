/*
 * Answers questions about the stage being played and draws monster IDs for the generators.
 */
#include "battle/model/dungeon_info.h"

#include "battle/model/battle_snapshot.h"
#include "battle/model/stage_info.h"
#include "battle/rules/monsters/monster_info.h"

Ref<StageInfo> DungeonInfo::GetCurrentStage() const { return Stages.GetOr(currentStage); }

// The -1 test comes first because there is no current stage to ask before the first is entered.
bool DungeonInfo::IsClear() const { return currentStage != -1 && GetCurrentStage()->IsClear() && IsOnLastStage(); }

bool DungeonInfo::IsOnLastStage() const { return currentStage >= Stages.Count() - 1; }

Ref<MonsterInfo> DungeonInfo::GetMonsterInfo(int monsterID) const {
  const Ref<StageInfo> stage = GetCurrentStage();
  if (!stage) return nullptr;
  return stage->Monsters.Find([monsterID](const Ref<MonsterInfo>& monster) { return monster->ID == monsterID; });
}

void DungeonInfo::PickMonster(const Ref<BattleSnapShot>& battleStatus, const List<int>& group, int count,
                              List<int>& picked) {
  // The group is not reduced, so one ID can be drawn repeatedly; results are appended to what
  // `picked` holds.
  for (int i = 0; i < count; ++i) picked.Add(battleStatus->PickRandom(group));
}
