#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct GeneralReward;
struct GuildQuestInfo;

// A guild level.
struct MasterGuild : MasterData {
  int Level = 0;
  int Exp = 0;  // needed to leave the level
  int MaxMember = 0;
  int MaxSubMaster = 0;
};

// A delivery that a guild can buy for its members.
struct MasterGuildSupply : MasterData {
  int Price = 0;
  List<Ref<GeneralReward>> Items;
};

// A part of a guild's emblem.
struct MasterGuildMark : MasterData {
  int Type = 0;  // the layer, 0 to 2
  int Idx = 0;
  int Price = 0;
  std::string Effect;
  bool Default = false;  // offered to a new guild
};

// A quest for a whole guild, which returns every year.
struct MasterGuildQuest : MasterData {
  std::string GoalType;
  Dict Param;
  int64_t Repeat = 0;  // the goal
  int RewardMoney = 0;
  ServerDateTime BeginDate;  // written for the year 2021
  ServerDateTime EndDate;
  bool ShowRank = false;

  // This year's window, at midnight.
  DateTime GetBeginDate(DateTime serverTime) const;
  DateTime GetEndDate(DateTime serverTime) const;

  bool IsByElement() const;

  // The title with the step that the progress has reached.
  using MasterData::GetName;
  std::string GetName(const Ref<GuildQuestInfo>& guildQuest) const;
  std::string GetName(int64_t value) const;
  std::string GetDesc() const override;
};

// What a band of a guild quest's contributors gets.
struct MasterGuildQuestReward : MasterData {
  int MinRank = 0;
  int MaxRank = 0;
  int GuildPoint = 0;
  int Fame = 0;
};

// The roles that may use a guild function. A function without a row is allowed to nobody.
struct GuildFuncPermission : MasterData {
  std::string FuncName;
  List<std::string> Roles;
};

// A donation and what the guild gets for it.
struct GuildDonate : MasterData {
  std::string CurrencyType;
  int CurrencyValue = 0;
  int GuildPoint = 0;
  int GuildMoney = 0;
};

// A level of the guild shop.
struct MasterGuildShop : MasterData {
  int Level = 0;
  int UpgradePrice = 0;
  int ReqMinGuildLevel = 0;
};

// An item of the guild shop.
struct MasterGuildShopItem : MasterData {
  int MinGuildShopLevel = 0;
  int Order = 0;
  int Price = 0;
  int MaxPurchaseCnt = 0;
  bool OnlyOnce = false;
  bool IsWeekly = false;
  bool IsMonthly = false;
  Ref<GeneralReward> Reward;
};
