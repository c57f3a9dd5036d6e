#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct GeneralReward;
struct SceneCharInfo;
struct ShopUIInfo;
struct UserInfo;

// The reward for a number of laps of the board.
struct CycleReward : Object {
  int CycleCnt = 0;
  List<Ref<GeneralReward>> Rewards;

  bool IsTakable(const Ref<UserInfo>& user) const;
};

// The board-dice event.
struct MasterZuduZorede : MasterData {
  std::string Title;
  std::string TokenTitle;
  std::string SubTitle;
  std::string TitleBG;
  std::string TileColor;
  std::string StartTileColor;
  std::string ForwardTileColor;
  std::string BackwardTileColor;
  std::string CharImg;
  ServerDateTime BeginDate;
  ServerDateTime EndDate;      // of play
  ServerDateTime RealEndDate;  // of the ranking
  double TokenPerStamina = 0;
  int DailyTokenLimit = 0;
  int TileType = 0;  // the DataType of its tiles
  List<Ref<SceneCharInfo>> CharInfos;
  List<Ref<CycleReward>> CycleRewardsInfo;
  List<Ref<ShopUIInfo>> UIInfos;
  List<Ref<ShopUIInfo>> TabBtnUIInfos;
};

// A tile of a board.
struct MasterZuduZoredeTile : MasterData {
  int Idx = 0;
  int DataType = 0;
  int Value = 0;     // spaces it moves the player
  std::string Type;  // "Start", "Forward", "Backward" or plain
  Ref<GeneralReward> Reward;

  Color GetTileColor(const Ref<MasterZuduZorede>& md) const;
};
