#pragma once

#include "data/master/master_data.h"

struct GeneralReward;
struct UserInfo;

// Anything that the store sells.
struct MasterIAPItem : MasterData {
  std::string MarketItemID;  // the store's product id
  float MarketPriceDollar = -1;
  int PriceTier = 0;
  int MarketPriceWon = -1;  // 0 marks a free item
  Map<std::string, double> SteamPrice;

  virtual bool IsSellable(const Ref<UserInfo>& user, DateTime now) const;
};

// A store item that can also be bought with game currency.
struct MasterIAPItemEx : MasterIAPItem {
  Ref<GeneralReward> Price;  // may be absent
};

// A store item whose purchase earns mileage.
struct MasterIAPItem_Mileage : MasterIAPItem {
  int Mileage = 0;
};

// Premium currency for money.
struct CashChargeShop : MasterIAPItem_Mileage {
  int ProductValue = 0;
  int Extra = 0;  // the bonus part of ProductValue
  std::string ProductType;
};

// A product of the charging station, paid in game currency.
struct MasterChargeProduct : MasterData {
  std::string ProductType;
  std::string CurrencyType;
  int ProductValue = 0;
  int CurrencyValue = 0;
  int BuyLimitCount = 0;  // while earlier purchases cool down; -1 for no limit
  bool SupportMultiCharge = false;

  int GetRemainBuyCount(const Ref<UserInfo>& user) const;
};

// A membership.
struct MasterMembershipItem : MasterIAPItem {
  std::string ProductType;  // a MembershipType name
  int ProductValue = 0;
  List<Ref<GeneralReward>> BuyRewards;
  List<Ref<GeneralReward>> DailyRewards;
};
