/*
 * Puts the player's HP figures, the dungeon's currentStage and the HP of that stage's monsters
 * into one map; when there is no current stage, the monster list is empty rather than absent.
 */
#include "battle/model/last_status.h"

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"

Dict Util::GetLastStatus(const Ref<BattleSnapShot>& battleStatus) {
  const Ref<BattleUser> user = battleStatus->User;
  const Ref<StageInfo> stage = battleStatus->DungeonInfo->GetCurrentStage();
  return {{"InitHP", user->initHP},
          {"MaxHP", user->maxHP},
          {"LastUserHP", user->currentHP},
          {"LastStageMonHP", stage ? stage->Monsters.Select(&MonsterInfo::CurrentHP) : List<int64_t>()},
          {"LastStage", battleStatus->DungeonInfo->currentStage}};
}
