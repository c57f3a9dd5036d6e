#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct GeneralReward;
struct UserInfo;

// A shop paid in tokens, which levels up with use.
struct MasterTokenShop : MasterData {
  std::string TokenType;
  std::string TokenShortAlertKey;
  std::string ResetCostType;
  std::string OpenCondition;  // by mode name
  int ExpBase = 0;
  int ExpCoef = 0;
  int UseLimitTokenBase = 0;
  int UseLimitTokenCoef = 0;
  int MaxShopLevel = 0;
  int ResetCycleMinute = 0;
  int ResetCostValue = 0;
  List<int> SlotIDs;

  bool IsOpen(const Ref<UserInfo>& user) const;
  int GetReqExp(int curLevel) const;
  int GetTokenLimitValue(int curLevel) const;
};

// A slot of a token shop and the products it can offer.
struct MasterTokenShopSlot : MasterData {
  int SortingOrder = 0;
  int UnlockShopLevel = 0;
  List<int> ProductIds;
};

// A product of a token shop.
struct MasterTokenShopProduct : MasterData {
  List<Ref<GeneralReward>> Rewards;  // the first one is shown
  int TokenAmountMin = 0;
  int TokenAmountMax = 0;
  int TokenAmountStep = 0;
  int BuyLimitCount = 0;
  float ShowChance = 0;

  static Ref<MasterTokenShopProduct> GetDataByID(int id);
};

// The themed shop of an event period.
struct MasterEventShop : MasterData {
  ServerDateTime BeginDate;
  ServerDateTime EndDate;
  List<int> KingdomShopItemIDs;
  std::string SceneTitle;
  std::string EventDesc;
  std::string EventTooltip;
  std::string TokenImg;  // unset when the shop has no token of its own
  std::string TopRoof;
  std::string TopDeco;
  std::string DescBG;
  std::string SimpleTokenImg;
  std::string EventIcon;
  int DecoSize = 0;
  float DecoPosX = 0;
  float DecoPosY = 0;
  std::string TitleColorUpper;
  std::string TitleColorLower;
  std::string TitleColorOutlineColor;

  std::string GetDesc() const override;
  std::string GetTokenName() const;
};

// An item that lets the player pick some rewards from a list.
struct MasterRewardSelectBox : MasterData {
  std::string PopupDesc;
  int MailDurationM = 0;
  int RewardSelectCount = 0;
  List<Ref<GeneralReward>> Rewards;
};
