#pragma once

#include "core/server_date_time.h"
#include "data/master/general_reward.h"
#include "data/master/master_data.h"

struct MasterMonster;

// A kind of tile on the guild-battle map.
struct MasterGuildBattleTile : MasterData {
  std::string TileImg;
  std::string TileType;
  std::string Deco;  // when empty, the tile's seed picks one of Decos
  List<std::string> Decos;
  List<int> StageTypeIDs;  // MasterGuildBattleStage types
  List<int> MonsterCandidates;
  int MinCnt = 0;
  int MaxCnt = 0;
  std::string BattleBG;
  std::string BattleEff;
  float MinAltitude = 0;
  float MaxAltitude = 0;
  float MinTemperature = 0;
  float MaxTemperature = 0;
  float MinHumidity = 0;
  float MaxHumidity = 0;
  bool Occupiable = false;
  double AttackDelta = 0;
  double HealthDelta = 0;

  std::string GetDeco(int seed) const;
  List<Ref<MasterMonster>> GetMonsterList() const;
};

enum class StageAttribute { Fire, Water, Earth, Combination };

// The monsters of one tile battle.
struct MasterGuildBattleStage : MasterData {
  List<int> Monsters;
  int GroupScore = 0;
  int TypeID = 0;
  int Boss = 0;
  bool IsHardStage = false;
  StageAttribute StageElement = StageAttribute::Fire;
};

// A guild-battle season.
struct MasterGuildBattleSeason : MasterData {
  int Season = 0;
  int IndicatedSeason = 0;  // the number that players see
  int RewardGroupID = 0;
  int BattleGuildCnt = 2;
  bool IsPreSeason = false;
  ServerDateTime BeginDate;
  ServerDateTime EndDate;
  float MinimapSizeOffset = 0;
};

// A named constant of the guild battle; see MasterTable::GetGBConstValue.
struct GuildBattleConstValue : MasterData {
  std::string Key;
  ::Value Value;
};

// A weekly guild-battle slot.
struct GuildBattleTime : MasterData {
  int DayOfWeek = 0;  // 0 is Sunday
  int Hour = 0;
  int Duration = 0;        // minutes of the whole slot
  int BattleDuration = 0;  // minutes of fighting, at its end

  // In the current battle week; 1 January 2000 outside a season.
  DateTime GetBattleStartTime() const;
  DateTime GetBattleEndTime() const;
};

// A reward of one guild battle.
struct MasterGuildPvPReward : MasterData {
  int MinContribution = 0;
  int GuildMoney = 0;
  int Step = 0;
  std::string Type;  // "GuildBattle_" or "ContributionPoint_" and the result, or "MVP_" and a title
  List<Ref<GeneralReward>> Rewards;
};

// A reward for a band of the season's ranking.
struct MasterGuildBattleSeasonReward : MasterRewardsData {
  int GuildMoney = 0;
  int MaxRank = 0;  // -1 for a band given by ratio
  int MinRank = 0;
  int Title = 0;  // a MasterUserTitle ID; 0 for none
  int CardBackEventID = 0;
  int GroupID = 0;
  double MinRankRatio = 0;
  double MaxRankRatio = 0;

  std::string GetDesc() const override;
  List<Ref<GeneralReward>> GetRewards() const;  // with the money, title and card back
};
