#pragma once

#include "battle/model/cc_clonable.h"

struct BattleSnapShot;
struct ExtraComponent;
struct GeneralReward;
struct InGamePopupBox;
struct MasterArena;
struct MasterArenaGrade;
struct MasterDungeonEventDungeon;
struct MasterGuildBattleStage;
struct MasterLegendArena;
struct MasterMine;
struct MasterMonsterDungeonDungeon;
struct MasterOutpostDungeon;
struct MasterRank;
struct MasterStoryDungeonDungeon;
struct MasterTrainingDungeon;
struct MasterTrialTower;
struct MonsterInfo;
struct MonsterSkill;
struct StageInfo;
struct UserInfo;

// The stages of one battle and the rules that hold in all of them.
//
// The generators (dungeon/) must give the same dungeon on every device and on the server: the order in which they draw
// and take ids is part of the rules.
struct DungeonInfo : CCClonable {
  List<Ref<StageInfo>> Stages;
  List<Ref<ExtraComponent>> ExtraComponents;
  int currentStage = 0;    // -1 before the first stage is entered
  bool oldSchool = false;  // a swap ends the player's move
  bool isBossDungeon = false;
  int64_t TotalStageScore = 0;  // what the corridor scales each stage to
  std::string Img;
  std::string Effect;
  float MaxFieldScale = 1.0f;
  List<Ref<InGamePopupBox>> StartPopupBox;
  List<Ref<MonsterSkill>> AdditionalMonSkills;  // every monster of the battle gets these

  Ref<StageInfo> GetCurrentStage() const;  // empty outside the stages
  bool IsClear() const;
  bool IsOnLastStage() const;
  Ref<MonsterInfo> GetMonsterInfo(int monsterID) const;  // searches the current stage only
  static void PickMonster(const Ref<BattleSnapShot>& battleStatus, const List<int>& group, int count,
                          List<int>& picked);

  // Builds or completes this dungeon, which must be the battle's own, for the battle's mode.
  void GenerateDungeon(const Ref<BattleSnapShot>& battleStatus, const Ref<UserInfo>& user, int seed);
  static Ref<DungeonInfo> GenerateArena(const Ref<MasterArena>& arena, const Ref<MasterArenaGrade>& grade,
                                        const List<Ref<GeneralReward>>& reservedRewards,
                                        const Ref<BattleSnapShot>& battleStatus);
  static Ref<DungeonInfo> GenerateLegendArena(const Ref<MasterLegendArena>& arena,
                                              const List<Ref<GeneralReward>>& reservedRewards,
                                              const Ref<BattleSnapShot>& battleStatus);

  // Lets the monsters drop what the player's running quests ask for. -1 stands for no chapter or monster dungeon.
  void GenerateDropInfo(const Ref<UserInfo>& user, const std::string& gameMod, int modID, int dungeonStamina,
                        int chapterNumber, int monsterDungeonID);
  static Ref<MasterGuildBattleStage> GetGuildBattleStageData(const Ref<BattleSnapShot>& battleStatus, bool hardStage);

 private:
  // Modes whose stages the server sends.
  void GenerateDungeon_Outpost(const Ref<BattleSnapShot>& battleStatus, const Ref<MasterOutpostDungeon>& row,
                               const Ref<UserInfo>& user);
  void GenerateDungeon_Raid(const Ref<BattleSnapShot>& battleStatus);
  void GenerateDungeon_RedDragon(const Ref<BattleSnapShot>& battleStatus, const Ref<UserInfo>& user);
  void GenerateDungeon_Mine(const Ref<BattleSnapShot>& battleStatus, const Ref<MasterMine>& row);
  void GenerateDungeon_MonsterDungeon(const Ref<BattleSnapShot>& battleStatus,
                                      const Ref<MasterMonsterDungeonDungeon>& row, const Ref<UserInfo>& user);
  void GenerateDungeon_Rank(const Ref<BattleSnapShot>& battleStatus, const Ref<MasterRank>& row);
  void GenerateDungeon_RankPractice(const Ref<BattleSnapShot>& battleStatus, const Ref<MasterRank>& row);
  void GenerateDungeon_AbyssCrackBossDungeon(const Ref<BattleSnapShot>& battleStatus);

  // Modes whose stages are built here, from master data.
  void GenerateDungeon_SkinPreview(const Ref<BattleSnapShot>& battleStatus);
  void GenerateDungeon_StoryDungeon(const Ref<BattleSnapShot>& battleStatus, const Ref<MasterStoryDungeonDungeon>& row);
  void GenerateDungeon_TrainingDungeon(const Ref<BattleSnapShot>& battleStatus, const Ref<MasterTrainingDungeon>& row);
  void GenerateDungeon_TrialTower(const Ref<BattleSnapShot>& battleStatus, const Ref<MasterTrialTower>& row,
                                  const Ref<UserInfo>& user);
  void GenerateDungeon_MastersLab(const Ref<BattleSnapShot>& battleStatus, int seed);
  void GenerateDungeon_GuildBattleNormalBattle(const Ref<BattleSnapShot>& battleStatus);
  void GenerateDungeon_GuildBattleBossBattle(const Ref<BattleSnapShot>& battleStatus);
  void GenerateDungeon_GuildBattlePvP(const Ref<BattleSnapShot>& battleStatus);
  void GenerateDungeon_AbyssCrackDungeon(const Ref<BattleSnapShot>& battleStatus);
  void GenerateDungeon_InvasionNormalBattle(const Ref<BattleSnapShot>& battleStatus, const Ref<UserInfo>& user);
  void GenerateDungeon_InvasionBossBattle(const Ref<BattleSnapShot>& battleStatus);
  void GenerateDungeon_CorridorDungeon(const Ref<BattleSnapShot>& battleStatus);
  void GenerateDungeon_DungeonEventDungeon(const Ref<BattleSnapShot>& battleStatus,
                                           const Ref<MasterDungeonEventDungeon>& row, const Ref<UserInfo>& user);

  void InitializeStages(const Ref<BattleSnapShot>& battleStatus);
};
