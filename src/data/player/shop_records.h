#pragma once

#include "core/server_date_time.h"

struct MasterConditionalPackageShopItem;
struct MasterEventShop;
struct MasterTokenShop;
struct MasterTokenShopProduct;
struct UserInfo;

// One offer of a content token shop.
struct TokenShopSlotInfo : Object {
  int ID = 0;
  int MasterSlotID = 0;
  int ProductID = 0;
  int Price = 0;
  int BuyCount = 0;

  Ref<MasterTokenShopProduct> GetMasterProduct() const;
};

// A player's level and offers in one content token shop.
struct TokenShopInfo : Object {
  int TokenShopID = 0;
  int CurrentExp = 0;
  int UsedToken = 0;
  int Level = 1;
  DateTime NextResetTime;
  DateTime LastRefreshSlotTime;
  List<Ref<TokenShopSlotInfo>> SlotInfos;

  Ref<MasterTokenShop> GetMasterTokenShop() const;
  std::string GetNotiDataKey() const;
};

// One offer of the event shop.
struct EventShopItemInfo : Object {
  std::string Name;
  std::string Icon;
  bool SoldOut = false;
  std::string ProductType;
  std::string CurrencyType;
  int ProductValue = 0;
  int CurrencyAmount = 0;
};

// The event shop as one player sees it.
struct EventShopInfo : Object {
  int MasterEventShopID = -1;
  bool Refreshable = false;
  ServerDateTime BeginDate;
  ServerDateTime EndDate;
  int AutoRefreshPerDay = 0;
  int RefreshPriceET = 0;  // In event tokens.
  int TotalRefreshCount = 0;
  int RefreshCount = 0;
  List<Ref<EventShopItemInfo>> SellList;
  ServerDateTime NextRefreshDate;

  Ref<MasterEventShop> GetMasterEventShop() const;
};

// One offer of the trade shop.
struct TradeShopItemInfo : Object {
  int ID = 0;
  std::string Name;
  std::string Icon;
  bool SoldOut = false;
  std::string ProductType;
  std::string CurrencyType;
  int ProductValue = 0;
  int CurrencyAmount = 0;
  int PurchaseLimit = 0;
  int PurchaseCount = 0;
};

// The trade shop as one player sees it.
struct TradeShopInfo : Object {
  List<Ref<TradeShopItemInfo>> SellList;
  ServerDateTime NextRefreshDate;
};

// One offer of the travelling pack man.
struct PackManShopItemInfo : Object {
  int ID = 0;
  std::string Name;
  std::string Icon;
  bool SoldOut = false;
  std::string ProductType;
  std::string CurrencyType;
  int ProductValue = 0;
  int CurrencyAmount = 0;
};

// The pack man's current visit.
struct PackManShopInfo : Object {
  int NextAppearMinutes = 0;
  int AppearCount = 0;
  int RefreshCount = 0;
  int FreeRefreshCount = 0;
  ServerDateTime EndDate;
  List<Ref<PackManShopItemInfo>> SellList;
};

// A package offered for a while because the player met its condition.
struct ConditionalPackageInfo : Object {
  int PackageID = 0;
  ServerDateTime EndDate;
  ServerDateTime NextAppearDate;

  Ref<MasterConditionalPackageShopItem> GetMasterData() const;
  bool IsSellable(const Ref<UserInfo>& user) const;
};

// An activated set of combo or step-up packages.
struct EventSetIDInfo : Object {
  int SetID = 0;
  ServerDateTime EndDate;
};
