/*
 * Chooses the generator for a battle's mode and holds the small helpers that the generators build
 * their dungeons with. GenerateDungeon looks the mode up in a table of callbacks and runs the one
 * it finds, or else initializes the stages already present. The generators append stages in one of
 * two ways: AddStage takes monster ids and generates the stage at once, while AddEmptyStage leaves
 * the caller to add monsters. The helpers append to the dungeon they are given and do not clear
 * it, so a generator that must start from nothing empties the lists first.
 */
#include "battle/model/dungeon/generation.h"

#include "data/player/user_info.h"

namespace DungeonGeneration {

Ref<StageInfo> AddStage(DungeonInfo& dungeon, const Ref<BattleSnapShot>& battleStatus,
                        const List<int>& masterMonsterIDs, double healthDelta, double attackDelta) {
  const Ref<StageInfo> stage = AddEmptyStage(dungeon);
  stage->GenerateStage(battleStatus, masterMonsterIDs, healthDelta, attackDelta);
  return stage;
}

// The stage returned is the one held by the dungeon, so what the caller adds to it is part of the
// dungeon without a further step.
Ref<StageInfo> AddEmptyStage(DungeonInfo& dungeon) {
  dungeon.Stages.Add(New<StageInfo>());
  return dungeon.Stages.Last();
}

// The templates must not be the dungeon's own rule list, since that list grows during the loop. A
// caller that remakes those rules has to move them out first, as the invasions do.
void AddRules(DungeonInfo& dungeon, const Ref<BattleSnapShot>& battleStatus,
              const List<Ref<ExtraComponent>>& templates) {
  for (const auto& rule : templates)
    dungeon.ExtraComponents.Add(ExtraComponent::CreateExtraComponent(battleStatus, rule));
}

// Returns the rule that now stands last in the dungeon, so the caller can go on setting it up.
Ref<ExtraComponent> AddScorer(DungeonInfo& dungeon, const Ref<BattleSnapShot>& battleStatus) {
  dungeon.ExtraComponents.Add(
      ExtraComponent::CreateExtraComponent(battleStatus, ComponentType::Scorer, 0, 0, kWholeBattle));
  return dungeon.ExtraComponents.Last();
}

void SetBackground(DungeonInfo& dungeon, const std::string& image, const std::string& effect) {
  dungeon.Img = image;
  dungeon.Effect = effect;
}

void AddSkills(MonsterInfo& monster, const List<Value>& skillsAsJson) {
  for (const Value& json : skillsAsJson) monster.MonsterSkills.Add(MonsterSkill::Read(json));
}

Ref<MasterOutpostDungeon> LastClearedDungeon(const Ref<UserInfo>& user) {
  return MasterTable::Instance().MasterOutpostDungeon[user->GetLastClearOutpostDungeonID(0)];
}

}  // namespace DungeonGeneration

// The same mod id is a key into a different table for each mode. The lookups sit inside the
// callbacks so that only the chosen mode's table is read. The callbacks capture by reference and
// must not outlive this call. The seed is used by the masters lab alone.
void DungeonInfo::GenerateDungeon(const Ref<BattleSnapShot>& battleStatus, const Ref<UserInfo>& user, int seed) {
  const MasterTable& tables = MasterTable::Instance();
  const int id = battleStatus->GetIntModID();
  // Named because several modes share it, as with the two guild callbacks below.
  const auto skinPreview = [&] { GenerateDungeon_SkinPreview(battleStatus); };
  const auto guildTile = [&] { GenerateDungeon_GuildBattleNormalBattle(battleStatus); };
  const auto guildPvP = [&] { GenerateDungeon_GuildBattlePvP(battleStatus); };
  const Map<std::string, Callback> generators = {
      {"Outpost", [&] { GenerateDungeon_Outpost(battleStatus, tables.MasterOutpostDungeon[id], user); }},
      {"Raid", [&] { GenerateDungeon_Raid(battleStatus); }},
      {"RedDragon", [&] { GenerateDungeon_RedDragon(battleStatus, user); }},
      {"Mine", [&] { GenerateDungeon_Mine(battleStatus, tables.MasterMine[id]); }},
      {"MonsterDungeon",
       [&] { GenerateDungeon_MonsterDungeon(battleStatus, tables.MasterMonsterDungeonDungeon[id], user); }},
      {"Rank", [&] { GenerateDungeon_Rank(battleStatus, tables.MasterRank[id]); }},
      {"RankPractice", [&] { GenerateDungeon_RankPractice(battleStatus, tables.MasterRank[id]); }},
      {"AbyssCrackBossDungeon", [&] { GenerateDungeon_AbyssCrackBossDungeon(battleStatus); }},
      {"SkinPreview", skinPreview},
      {"SkinSetPreview", skinPreview},
      {"CardBackPreview", skinPreview},
      {"StoryDungeon", [&] { GenerateDungeon_StoryDungeon(battleStatus, tables.MasterStoryDungeonDungeon[id]); }},
      {"TrainingDungeon", [&] { GenerateDungeon_TrainingDungeon(battleStatus, tables.MasterTrainingDungeon[id]); }},
      {"TrialTower", [&] { GenerateDungeon_TrialTower(battleStatus, tables.MasterTrialTower[id], user); }},
      {"MastersLab", [&] { GenerateDungeon_MastersLab(battleStatus, seed); }},
      {"GuildBattleNormalBattle", guildTile},
      {"GuildBattleMiddleBossBattle", guildTile},
      {"GuildBattleBossBattle", [&] { GenerateDungeon_GuildBattleBossBattle(battleStatus); }},
      {"GuildBattlePvP", guildPvP},
      {"GuildBattleBossPvP", guildPvP},
      {"AbyssCrackDungeon", [&] { GenerateDungeon_AbyssCrackDungeon(battleStatus); }},
      {"InvasionNormalBattle", [&] { GenerateDungeon_InvasionNormalBattle(battleStatus, user); }},
      {"InvasionBossBattle", [&] { GenerateDungeon_InvasionBossBattle(battleStatus); }},
      {"CorridorDungeon", [&] { GenerateDungeon_CorridorDungeon(battleStatus); }},
      {"DungeonEventDungeon",
       [&] { GenerateDungeon_DungeonEventDungeon(battleStatus, tables.MasterDungeonEventDungeon[id], user); }},
  };
  // Any other mode plays the server's template as it is.
  generators.GetOr(battleStatus->Mod, [&] { InitializeStages(battleStatus); })();
}

// Works on the stages already in the dungeon and adds none, so without stages it does nothing.
void DungeonInfo::InitializeStages(const Ref<BattleSnapShot>& battleStatus) {
  for (const auto& stage : Stages) stage->Initialize(battleStatus);
}
