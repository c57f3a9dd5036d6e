#pragma once

#include "core/server_date_time.h"
#include "data/master/general_reward.h"
#include "data/master/master_data.h"
#include "data/master/master_iap_item.h"

struct EventSetIDInfo;
struct SceneCharInfo;
struct ShopUIInfo;
struct UserInfo;

// An entry of a package.
struct PackageInnerItem : GeneralReward {
  bool Hidden = false;  // left out of the contents display

  PackageInnerItem() = default;
  explicit PackageInnerItem(const Ref<PackageInnerItem>& other);  // without the looks of the icon

  // Shows each pool of random cards once, with Extra counting its cards.
  static List<Ref<GeneralReward>> ToMergeedItemList(const List<Ref<PackageInnerItem>>& list);
};

// A bundle of rewards. Each shop below has its own selling rule and its own purchase history.
struct MasterIAP_Package : MasterIAPItem_Mileage {
  List<Ref<PackageInnerItem>> Rewards;
  List<Ref<ShopUIInfo>> UIInfos;
  Dict BuyWithCurrencyInfo;  // "CurrencyType" and "CurrencyValue"; empty when only money buys it
  std::string TooltipTop;
  std::string TooltipBottom;
  std::string Icon;
  bool HideRewardsTooltip = false;
  int PrevItem = -1;      // must be bought first; -1 for none
  int BuyLimitCount = 0;  // -1 for no limit

  virtual bool IsBuyPrevItem(const Ref<UserInfo>& user) const = 0;
  virtual int GetBuyCount(const Ref<UserInfo>& user) const = 0;
  virtual bool IsSoldOut(const Ref<UserInfo>& user) const;
  virtual std::string GetShopName() const = 0;
  std::string GetTooltip() const;

 protected:
  // A history holds one ID per purchase.
  bool IsBuyPrevItem(const List<int>& shopHistory) const;
  int GetBuyCount(const List<int>& shopHistory) const;
};

// A package that can be bought a limited number of times.
struct MasterOneTimeShopItem : MasterIAP_Package {
  bool IsBuyPrevItem(const Ref<UserInfo>& user) const override;
  int GetBuyCount(const Ref<UserInfo>& user) const override;
  std::string GetShopName() const override;
};

// A package on sale for a period or during one of the player's events.
struct MasterTimeLimitShopItem : MasterIAP_Package {
  bool OneTime = false;
  bool IsEventItem = false;  // sold while the player's event set SetID runs, whatever the dates say
  ServerDateTime BeginDate;
  ServerDateTime EndDate;
  int SetID = 0;             // below 0 turns ReqPackageList off
  List<int> ReqPackageList;  // must all be bought first
  std::string LoopEff;
  float Value = 0;
  Dict ExtraInfos;

  bool IsSellable(const Ref<UserInfo>& user, DateTime now) const override;
  bool IsBuyPrevItem(const Ref<UserInfo>& user) const override;
  int GetBuyCount(const Ref<UserInfo>& user) const override;
  std::string GetShopName() const override;

  bool IsShowable(const Ref<UserInfo>& user, DateTime now) const;
  bool IsEnabled(const Ref<UserInfo>& user, DateTime now) const;
  bool CheckShowReqItem(const Ref<UserInfo>& user) const;
  Ref<EventSetIDInfo> GetActivatedEventSetInfo(const Ref<UserInfo>& user) const;
  bool CheckExtraInfos(const std::string& key, const ::Value& value) const;
};

// A page of time-limited packages.
struct TimeLimitShopGroup : MasterData {
  int Order = 0;
  std::string Type;
  List<int> ShopItems;  // TimeLimitShop IDs

  bool Showable(const Ref<UserInfo>& user, DateTime now) const;
  bool HasFreeItem(const Ref<UserInfo>& user) const;
};

// A package that the server offers for a while once the player meets a condition.
struct MasterConditionalPackageShopItem : MasterIAP_Package {
  std::string ConditionType;
  std::string CharImg;
  std::string CharBackground;
  std::string Condition;
  List<Ref<SceneCharInfo>> CharInfos;
  List<Ref<ShopUIInfo>> ShopUIInfos;
  Dict ExtraInfos;

  bool IsSellable(const Ref<UserInfo>& user, DateTime now) const override;
  bool IsBuyPrevItem(const Ref<UserInfo>& user) const override;
  int GetBuyCount(const Ref<UserInfo>& user) const override;
  std::string GetShopName() const override;

  bool IsShowable(const Ref<UserInfo>& user, DateTime now) const;
  bool IsEnabled(const Ref<UserInfo>& user, DateTime now) const;
  bool CheckExtraInfos(const std::string& key, const Value& value) const;
};

// A package that returns every week, or every few weeks.
struct MasterWeeklyShopItem : MasterIAP_Package {
  int WeekDivisor = 0;    // weeks in the rotation
  int WeekRemainder = 0;  // its week of the rotation; below 0 for every week

  bool IsSellable(const Ref<UserInfo>& user, DateTime now) const override;
  bool IsBuyPrevItem(const Ref<UserInfo>& user) const override;
  int GetBuyCount(const Ref<UserInfo>& user) const override;
  std::string GetShopName() const override;
};

// A package that returns every month.
struct MasterMonthlyShopItem : MasterIAP_Package {
  bool IsBuyPrevItem(const Ref<UserInfo>& user) const override;
  int GetBuyCount(const Ref<UserInfo>& user) const override;
  std::string GetShopName() const override;
};

// A package that returns every day, within its dates or while an event lists it.
struct MasterDailyShopItem : MasterIAP_Package {
  std::string SubTooltip;
  ServerDateTime BeginDate;
  ServerDateTime EndDate;

  bool IsSellable(const Ref<UserInfo>& user, DateTime now) const override;
  bool IsBuyPrevItem(const Ref<UserInfo>& user) const override;
  int GetBuyCount(const Ref<UserInfo>& user) const override;
  std::string GetShopName() const override;
};
