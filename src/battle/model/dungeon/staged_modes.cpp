// The modes whose stages the server sends: these generators complete its template.

#include "battle/model/dungeon/generation.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_mine.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_outpost.h"
#include "data/master/master_raid.h"
#include "data/master/master_rank.h"
#include "data/master/master_red_dragon.h"
#include "data/player/user_info.h"

using namespace DungeonGeneration;

namespace {

// Expects the stages to be filled already, because the buff skills are put on the monsters that
// stand in them.
void ApplyHardLevel(DungeonInfo& dungeon, const Ref<BattleSnapShot>& battleStatus, const MasterOutpost& outpost) {
  const int hardLevel = battleStatus->HardLevel;
  const auto hard = FindRow(MasterTable::Instance().MasterHardOutpost, [hardLevel](const MasterHardOutpost& row) {
    return row.Enabled && row.HardLevel == hardLevel;
  });
  // A level without an enabled row leaves the skill turns and the monsters as they are, while the
  // rules from GetHardBuffs are added below in either case.
  if (hard) {
    // A subtraction from the ratio, not a factor: with a ratio of 1.0 and a DecBuffLifetime of 0.2
    // it becomes 0.8.
    battleStatus->CardSkillTurnRatio -= hard->DecBuffLifetime;
    for (const auto& stage : dungeon.Stages) {
      for (const auto& monster : stage->Monsters) AddSkills(*monster, hard->MonsterBuffSkills);
    }
  }
  AddRules(dungeon, battleStatus, outpost.GetHardBuffs(hardLevel).Select(&MasterOutpostBuff::Buff));
}

}  // namespace

void DungeonInfo::GenerateDungeon_Outpost(const Ref<BattleSnapShot>& battleStatus, const Ref<MasterOutpostDungeon>& row,
                                          const Ref<UserInfo>& user) {
  const Ref<MasterOutpost> outpost = MasterTable::Instance().MasterOutpost[row->OutpostID];
  InitializeStages(battleStatus);
  // Comes after InitializeStages, so that the template's monsters are there to take the skills.
  // Level 0 and below is the plain outpost and gets neither skills nor hard rules.
  if (battleStatus->HardLevel >= 1) ApplyHardLevel(*this, battleStatus, *outpost);
  GenerateDropInfo(user, "Outpost", row->ID, row->Stamina, outpost->ChapterNumber, -1);
  isBossDungeon = false;
  SetBackground(*this, outpost->Img, outpost->Effect);
}

void DungeonInfo::GenerateDungeon_Raid(const Ref<BattleSnapShot>& battleStatus) {
  InitializeStages(battleStatus);
  // The row is matched by raid level, not by ID. When no row has that level, the loop below adds
  // nothing and the bosses keep the skills they came with.
  const auto raid = FindRow(MasterTable::Instance().MasterRaid,
                            [&](const MasterRaid& row) { return row.Level == battleStatus->RaidLevel; });
  for (const auto& stage : Stages) {
    for (const auto& monster : stage->Monsters) {
      if (raid && monster->RaidBoss) AddSkills(*monster, raid->BossBuffSkills);
    }
  }
  isBossDungeon = true;
  // Replaces whatever picture and effect the dungeon had, unlike the mine, which keeps those
  // already set.
  Img = Effect = "star_015";
}

void DungeonInfo::GenerateDungeon_RedDragon(const Ref<BattleSnapShot>& battleStatus, const Ref<UserInfo>& user) {
  InitializeStages(battleStatus);
  // The battle's mod ID picks the row for the stamina, while the drops are generated under the
  // player's own RedDragonID.
  const int stamina = MasterTable::Instance().MasterRedDragon[battleStatus->GetIntModID()]->Stamina;
  GenerateDropInfo(user, "RedDragon", user->RedDragonID, stamina, -1, -1);
  isBossDungeon = true;
  Img = Effect = "fire_005_volcano";
}

void DungeonInfo::GenerateDungeon_Mine(const Ref<BattleSnapShot>& battleStatus, const Ref<MasterMine>& row) {
  InitializeStages(battleStatus);
  // These rules go on the first stage and not on the dungeon's own list. The template must hold at
  // least one stage, and the reference may be taken only once InitializeStages has run.
  auto& rules = Stages.First()->ExtraComponents;
  rules.Add(ExtraComponent::CreateExtraComponent(battleStatus, ComponentType::Gas, 0.5, 0, kWholeBattle));
  rules.Add(ExtraComponent::CreateExtraComponent(battleStatus, ComponentType::GasFilter, 0, 0, row->GasFilter));
  // The two are tested separately: a dungeon that has an Img but no Effect keeps its Img and takes
  // only the row's Effect.
  if (Img.empty()) Img = row->Img;
  if (Effect.empty()) Effect = row->Effect;
}

void DungeonInfo::GenerateDungeon_MonsterDungeon(const Ref<BattleSnapShot>& battleStatus,
                                                 const Ref<MasterMonsterDungeonDungeon>& row,
                                                 const Ref<UserInfo>& user) {
  InitializeStages(battleStatus);
  const Ref<MasterMonsterDungeon> lair = MasterTable::Instance().MasterMonsterDungeon[row->MonsterDungeonID];
  // ID and stamina come from the single dungeon's row, the background from the lair it belongs to.
  // There is no chapter here, hence the -1.
  GenerateDropInfo(user, "MonsterDungeon", row->ID, row->Stamina, -1, row->MonsterDungeonID);
  isBossDungeon = false;
  SetBackground(*this, lair->Img, lair->Effect);
}

void DungeonInfo::GenerateDungeon_Rank(const Ref<BattleSnapShot>& battleStatus, const Ref<MasterRank>& row) {
  InitializeStages(battleStatus);
  // On the dungeon's own list, so the turn limit runs across the stages and does not start anew in
  // each.
  ExtraComponents.Add(
      ExtraComponent::CreateExtraComponent(battleStatus, ComponentType::TurnLimitCounterNoDead, 0, 0, row->TurnLimit));
  AddScorer(*this, battleStatus);
  isBossDungeon = false;
  SetBackground(*this, row->Img, row->Effect);
}

void DungeonInfo::GenerateDungeon_RankPractice(const Ref<BattleSnapShot>& battleStatus, const Ref<MasterRank>& row) {
  // Practice has no rules of its own: a change to the ranked battle changes this one too.
  GenerateDungeon_Rank(battleStatus, row);
}

void DungeonInfo::GenerateDungeon_AbyssCrackBossDungeon(const Ref<BattleSnapShot>& battleStatus) {
  InitializeStages(battleStatus);
  // This background is a parameter of the scorer, apart from the Img and Effect that the dungeon
  // takes from the row below.
  AddScorer(*this, battleStatus)->Params.Set("Background", "tag_04");
  const auto row = RequireByID(MasterTable::Instance().MasterAbyssCrackDungeon, battleStatus->GetIntModID());
  isBossDungeon = true;
  SetBackground(*this, row->Image, row->Effect);
}
