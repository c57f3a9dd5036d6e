#pragma once

#include "data/master/master_data.h"

struct BattleSnapShot;
struct ExtraComponent;
struct GeneralReward;
struct MasterMonster;
struct UserInfo;

// A battle rule that a hard level adds to a chapter.
struct MasterOutpostBuff : MasterData {
  Ref<ExtraComponent> Buff;

  std::string GetDesc() const override;
};

// A chapter of the campaign. Img is the background of its battles.
struct MasterOutpost : MasterData {
  int ChapterNumber = 0;
  Ref<GeneralReward> ClearReward;
  List<Ref<GeneralReward>> StarRewards;
  std::string Effect;
  std::string BGM;
  int BossID = 0;
  List<int> Dungeons;         // MasterOutpostDungeon IDs in play order
  List<Dict> HardLevelBuffs;  // entries of "HardLevel" and "BuffList"

  List<int> GetHardBuffIDs(int hardLevel) const;
  List<Ref<MasterOutpostBuff>> GetHardBuffs(int hardLevel) const;

  // The first outpost of a chapter number, or nothing.
  static Ref<MasterOutpost> FindChapter(int chapterNumber);
  static Ref<MasterOutpost> FindEnabledChapter(int chapterNumber);
};

// One battle of a chapter.
struct MasterOutpostDungeon : MasterData {
  int OutpostID = 0;
  int Stamina = 0;
  int CardExp = 0;
  int Gold = 0;
  StageList Stage;
  double HealthDelta = 0;  // monster multiplier
  double AttackDelta = 0;
  Ref<GeneralReward> ThreeStarReward;
  int TurnToStar = 0;
  double RuneLevelStandard = 0;
  List<double> RuneLevelStandards;  // by hard level; RuneLevelStandard serves the rest

  std::string GetName() const override;  // its number in the chapter when it has no name
  std::string GetDungeonName() const;
  List<Ref<MasterMonster>> GetTotalMonsterList() const;
  List<Ref<MasterMonster>> GetMonsterList() const;

  // One star each for winning, keeping the turn limit and not continuing. They are independent: a defeat can count two.
  int GetStarCount(const Ref<BattleSnapShot>& battleStatus, const Ref<UserInfo>& user) const;
  static int GetStarCount(const Ref<BattleSnapShot>& battleStatus, int turnToStar, const Ref<UserInfo>& user);

  // The three star texts, those that were earned first.
  List<std::string> GetTurnText(const Ref<BattleSnapShot>& battleStatus, const Ref<UserInfo>& user) const;
  static List<std::string> GetTurnText(const Ref<BattleSnapShot>& battleStatus, int turnToStar,
                                       const Ref<UserInfo>& user);
  static List<std::string> GetTurnText(int star, int turn, int turnToStar);
};

// A hard level of the campaign, from 1.
struct MasterHardOutpost : MasterData {
  int HardLevel = 0;
  int ReqOutpostID = 0;  // must be cleared on the level below
  int AddStamina = 0;
  int AddStaminaExpedition = 0;
  int AddRuneLevelStandard = 0;
  int DarkPieceStandard = 0;
  int MaxRuneLevel = 0;
  double DecBuffLifetime = 0;  // taken off the card-skill turn ratio
  std::string WorldMapColor;
  std::string CloudColor;
  std::string TokenColor;
  std::string BattleBackgroundColor;
  List<Value> MonsterBuffSkills;  // MonsterSkill objects that every monster gains
};
