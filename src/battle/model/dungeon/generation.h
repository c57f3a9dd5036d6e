#pragma once

// What the dungeon generators share.

#include "battle/model/battle_model.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_info.h"
#include "data/master/master_table.h"

namespace DungeonGeneration {

// The life time of a rule that never runs out.
constexpr int kWholeBattle = 99999;

// Appends a stage of these monsters. The deltas are divided by the comfort ratio.
Ref<StageInfo> AddStage(DungeonInfo& dungeon, const Ref<BattleSnapShot>& battleStatus,
                        const List<int>& masterMonsterIDs, double healthDelta, double attackDelta);
Ref<StageInfo> AddEmptyStage(DungeonInfo& dungeon);
// Appends a rule made from each template.
void AddRules(DungeonInfo& dungeon, const Ref<BattleSnapShot>& battleStatus,
              const List<Ref<ExtraComponent>>& templates);
Ref<ExtraComponent> AddScorer(DungeonInfo& dungeon, const Ref<BattleSnapShot>& battleStatus);
void SetBackground(DungeonInfo& dungeon, const std::string& image, const std::string& effect);
// Every monster gets skill objects of its own, since some of them keep state.
void AddSkills(MonsterInfo& monster, const List<Value>& skillsAsJson);
// The outpost dungeon that events scale their monsters to.
Ref<MasterOutpostDungeon> LastClearedDungeon(const Ref<UserInfo>& user);

}  // namespace DungeonGeneration
