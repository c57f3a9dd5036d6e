#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct BattleSnapShot;
struct GeneralReward;
struct MasterMonster;
struct UserInfo;

// A group of monster dungeons.
struct MasterMonsterDungeon : MasterData {
  std::string Effect;
  std::string BGM;
  int BossID = 0;
  List<int> Dungeons;
  List<int> DropPieces;  // MasterCard IDs
  bool EventDungeon = false;
  ServerDateTime OpenTime;
  ServerDateTime CloseTime;  // included
  int OverrideOC = -1;       // an OpenCondition ID; -1 for none

  bool IsOpen(const Ref<UserInfo>& user) const;
};

// One battle of a monster dungeon group; stars work as in the campaign.
struct MasterMonsterDungeonDungeon : MasterData {
  int MonsterDungeonID = 0;
  int Stamina = 0;
  int CardExp = 0;
  int Gold = 0;
  StageList Stage;
  double HealthDelta = 0;
  double AttackDelta = 0;
  Ref<GeneralReward> ThreeStarReward;
  int TurnToStar = 0;
  List<int> RewardCardPiece;
  int RewardPieceMin = 0;
  int RewardPieceMax = 0;
  int DungeonBossID = -1;  // below 0 the group's boss stands in

  int GetStarCount(const Ref<BattleSnapShot>& battleStatus, const Ref<UserInfo>& user) const;
  List<std::string> GetTurnText(const Ref<BattleSnapShot>& battleStatus, const Ref<UserInfo>& user) const;
  std::string GetName() const override;
  std::string GetDungeonName() const;
  List<Ref<MasterMonster>> GetTotalMonsterList() const;
  List<Ref<MasterMonster>> GetMonsterList() const;
};
