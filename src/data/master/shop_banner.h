#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"
#include "data/master/master_iap_item.h"

struct GeneralReward;
struct MasterCard;
struct SceneCharInfo;
struct ShopUIInfo;
struct UserInfo;

// A rotating banner of the shop and gacha screens. The first of products, event sets, season pass and its own dates
// that is set decides when it shows.
struct ShopBanner : MasterData {
  List<std::string> MarketItemIDs;
  List<int> EventSetIDs;
  int ReqChapterOpen = 0;  // a MasterOutpost ID; 0 or less for none
  std::string ReqOpenMod;
  std::string ImgTitle;
  std::string Link;  // comma-separated
  std::string Color;
  int Duration = 0;
  int Order = 0;
  bool ShowTimer = false;
  bool ShowDuaringSeasonPass = false;
  ServerDateTime BeginDate;
  ServerDateTime EndDate;  // included

  bool IsShowable(const Ref<UserInfo>& user, DateTime now) const;
};

// Goods bought with mileage.
struct MasterMileageShopItem : MasterData {
  int CurrencyAmount = 0;
  int UIPriority = 0;
  bool IsEvent = false;
  std::string BGImg;
  List<Ref<GeneralReward>> ExtraReward;  // what the purchase grants
  ServerDateTime BeginDate;
  ServerDateTime EndDate;
  List<Ref<ShopUIInfo>> UIInfos;

  bool IsSellable(const Ref<UserInfo>& user, DateTime now) const;
};

// A card that is sold during a season.
struct MasterSeasonPassShopItem : MasterIAPItem_Mileage {
  int MasterCardID = -1;
  ServerDateTime BeginDate;
  ServerDateTime EndDate;
  Ref<SceneCharInfo> CharInfo;
  List<Ref<ShopUIInfo>> UIInfos;

  bool IsSellable(const Ref<UserInfo>& user, DateTime now) const override;
  Ref<MasterCard> GetMasterCard() const;
};

// A row of the season's card shop.
struct MasterSeasonPassShopLine : MasterData {
  List<int> ShopItems;
  std::string BGImg;
  List<Ref<ShopUIInfo>> UIInfos;

  List<Ref<MasterSeasonPassShopItem>> GetItems() const;
  bool AllCollect(const Ref<UserInfo>& user) const;
  bool IsEnabled() const;
};
