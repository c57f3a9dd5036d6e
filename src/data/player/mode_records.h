#pragma once

#include "base/base.h"

struct CardInfo;
struct MasterAbyssCrack;
struct MasterAbyssCrackBossLevel;
struct MasterCorridor;
struct MasterInvasion;
struct MasterOutpostDungeon;
struct MonsterInfo;
struct UserInfo;

// The stars earned in each mode, by dungeon id. The fields are named as the modes are.
struct ModStarRecordList : Object {
  List<int> Outpost;
  List<int> HardOutpost1;
  List<int> HardOutpost2;
  List<int> HardOutpost3;
  List<int> MonsterDungeon;

  // Null for a mode that keeps no stars.
  List<int>* GetRecord(const std::string& mod);
};

// The clears of each mode, by dungeon id: negative until cleared. The fields are named as the modes are.
struct ModClearRecordList : Object {
  List<int> Outpost;
  List<int> HardOutpost1;
  List<int> HardOutpost2;
  List<int> HardOutpost3;
  List<int> MonsterDungeon;
  List<int> Arena;
  List<int> MastersLab;
  List<int> TrainingDungeon;

  // Null for a mode that keeps no clears.
  List<int>* GetRecord(const std::string& mod);
};

// Progress in one event dungeon.
struct DungeonEventInfo : Object {
  int ID = 0;
  int Token = 0;
  int DailyTicketPurchaseByDiaCnt = 0;
  List<int> ClearHistory;
  List<int> ShopHistory;
  List<int> EventCardPieces;
  DateTime LastTakeFreeTicketDate;
  DateTime LastPurchaseTicketByDiaDate;
  DateTime LastFreeEnterData;
};

// Progress in the abyss crack. Entries are earned by spending stamina.
struct AbyssCrackInfo : Object {
  DateTime EndDate;
  DateTime DungeonEndDate;
  int MasterID = 0;
  int Token = 0;
  int SavedToken = 0;
  int EnterTicket = 0;
  int EnterByStaminaCnt = 0;  // Earned entries already used.
  int SpentStamina = 0;
  List<int> ClearHistory;
  List<int> ShopHistory;
  int RemainBossLV = -1;  // Below 1 while no boss is in progress.
  int MaxClearBossLV = 0;
  int64_t RemainBossHP = 0;
  bool IsOpen = false;

  Ref<MasterAbyssCrack> GetMasterData() const;
  DateTime GetCalcEndDate() const;
  int GetRemainAbyssEnterCnt() const;
  int GetRemainStaminaForNextTicket() const;
  Ref<MasterAbyssCrackBossLevel> GetTargetLevel() const;
};

// Progress in the trial tower.
struct TrialTowerInfo : Object {
  int CurID = 0;
  int DebuffLevel = 0;
  int LastMaxDebuffLevel = 0;
  List<int> RewardedHistory;
};

// Progress in the corridor dungeon, which is played with the season's cards and a few of the player's own.
struct CorridorDungeonInfo : Object {
  DateTime DungeonEnterableDate;
  int MasterID = 0;
  int Distance = 0;
  int bsIdx = 0;  // The deck preset.
  List<int> AdditionalCards;
  Dict CardTrSkillIdxList;  // Card id to the chosen transcendence skill.
  bool RewardTaken = false;

  Ref<MasterCorridor> GetMasterData() const;
  int GetCardTrSkillIdx(int cardID) const;
  // Made of copies: the player's own cards stay as they are.
  List<Ref<CardInfo>> GetDeckList(const Ref<UserInfo>& user, bool withAdditionalCards,
                                  const std::optional<List<int>>& overrideAdditionalCards = {}) const;
  int GetTotalLevel(const Ref<UserInfo>& user, const std::optional<List<int>>& overrideAdditionalCards = {}) const;
  List<Ref<MonsterInfo>> GetLastStageMonsterList(int distance) const;
};

// Progress in the current invasion.
struct InvasionInfo : Object {
  int MasterID = -1;
  int DailyBossRewardScore = 0;
  List<int> NormalBattleClearHistory;
  List<int> NormalBattleRewardHistory;
  List<int> NormalDungeonIDs;
  bool DailyBossReward = false;
  bool BossClear = false;

  Ref<MasterInvasion> GetMasterInvasion() const;
  Ref<MasterOutpostDungeon> GetDungeon(int index) const;
  std::string GetTitle() const;
};
