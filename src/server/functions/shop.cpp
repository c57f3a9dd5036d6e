#include <cmath>

#include "core/text_util.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/master_iap_item.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/master/purchase_cooltime.h"
#include "data/master/rules_host.h"
#include "data/master/shop_banner.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deed_witness.h"
#include "server/calls/stamina_ads.h"
#include "server/calls/wallet.h"

namespace {

// The shop's days begin at midnight on the server's clock, its weeks on Monday and its months on the first.
DateTime NextDay(DateTime now) { return now.Date().AddDays(1); }
DateTime NextWeek(DateTime now) {
  const DateTime day = now.Date();
  return day.AddDays(7 - (day.DayOfWeek() + 6) % 7);
}
DateTime NextMonth(DateTime now) { return DateTime(now.Year(), now.Month(), 1).AddMonths(1); }

// A package of the shop that game currency buys, with the history that holds its limit: purchases that count until
// the period ends, or (one-time and time-limited packages) for good.
struct ShopShelf {
  Ref<MasterIAP_Package> package;
  List<Ref<PackagePurchaseCooltime>>* history = nullptr;
  DateTime until;  // when a purchase made now stops counting
  List<int>* forGood = nullptr;
};

template <class Row>
Ref<MasterIAP_Package> FindPackage(const List<Ref<Row>>& table, int id) {
  const Ref<Row> row = table.Find([&](const Ref<Row>& item) { return item && item->ID == id; });
  return row;
}

ShopShelf FindShelf(CloudCall& call, const std::string& shop, int id) {
  const MasterTable& tables = MasterTable::Instance();
  UserInfo& user = *call.user();
  if (shop == "DailyShop") return {FindPackage(tables.DailyShop, id), &user.DailyShopHistory, NextDay(call.now)};
  if (shop == "WeeklyShop") return {FindPackage(tables.WeeklyShop, id), &user.WeeklyShopHistory, NextWeek(call.now)};
  if (shop == "MonthlyShop")
    return {FindPackage(tables.MonthlyShop, id), &user.MonthlyShopHistory, NextMonth(call.now)};
  if (shop == "OneTimeShop")
    return {.package = FindPackage(tables.OneTimeShop, id), .forGood = &user.OneTimeShopHistory};
  if (shop == "TimeLimitShop")
    return {.package = FindPackage(tables.TimeLimitShop, id), .forGood = &user.TimeLimitShopHistory};
  return {};
}

bool IsFree(const MasterIAP_Package& package) {
  return !package.MarketItemID.empty() && package.MarketPriceWon == 0 && package.BuyWithCurrencyInfo.Count() == 0;
}

void RequireOnSale(CloudCall& call, const MasterIAP_Package& package) {
  call.Require(!package.IsSoldOut(call.user()), "SHOP_ITEM_SOLD_OUT");
  call.Require(package.IsSellable(call.user(), call.now), "SHOP_ITEM_NOT_FOR_SALE");
  call.Require(package.IsBuyPrevItem(call.user()), "NEED_PURCHASE_PREV_ITEM");
}

// Counts the purchase until the shelf's period ends, forgetting those of periods gone by.
void Record(CloudCall& call, const ShopShelf& shelf) {
  if (shelf.forGood) return shelf.forGood->Add(shelf.package->ID);
  shelf.history->RemoveAll([&](const auto& purchase) { return purchase->Date <= call.now; });
  const auto purchase = New<PackagePurchaseCooltime>();
  purchase->ShopItemID = shelf.package->ID;
  purchase->Date = ServerDateTime::FromServerTime(shelf.until);
  shelf.history->Add(purchase);
}

// A purchase that friends may share in: a weekly or time-limited package that was paid for. The news feed's gift row
// names its package by table and id. The server posts it as it is bought, for a player who has chosen a name.
bool IsTellable(const std::string& shop) { return shop == "WeeklyShop" || shop == "TimeLimitShop"; }

bool IsNamed(const UserInfo& user) { return Text::Contains(user.Nickname, "#"); }

void TellPurchase(CloudCall& call, const std::string& shop, const MasterIAP_Package& package) {
  if (!IsNamed(*call.user())) return;
  PostToFeed(call, "Gift", ToJson(Dict{{"TableName", shop}, {"ID", std::to_string(package.ID)}}));
}

void Deliver(CloudCall& call, const MasterIAP_Package& package) {
  const auto rewards = package.Rewards.Select([](const auto& item) { return Ref<GeneralReward>(item); });
  call.reply.Set("Rewards", Grant(call, rewards));
}

}  // namespace

// Sells a daily, weekly, monthly, one-time or time-limited package for the game currency of its master data. A
// purchase counts against the package's limit until the server's day, week or month turns, or for good. Packages that
// the store sells are not sold here.
CLOUD_FUNCTION(BuyShopItemWithCurrency) {
  const ShopShelf shelf = FindShelf(call, call.params.Text("ShopName"), call.params.Int("ShopItemID"));
  call.Require(shelf.package != nullptr, "SHOP_ITEM_NOT_FOUND");
  const MasterIAP_Package& package = *shelf.package;
  const Value* currency = package.BuyWithCurrencyInfo.Find("CurrencyType");
  const Value* amount = package.BuyWithCurrencyInfo.Find("CurrencyValue");
  call.Require(currency && amount && package.MarketItemID.empty(), "SHOP_ITEM_NOT_FOR_SALE");
  RequireOnSale(call, package);

  const std::string type = currency->AsText();
  const int price = amount->To<int>();
  call.Require(price >= 0, "SHOP_ITEM_NOT_FOR_SALE");
  if (type != "Free") Charge(call, type, price);
  Record(call, shelf);
  const std::string shop = call.params.Text("ShopName");
  if (type != "Free" && IsTellable(shop)) TellPurchase(call, shop, package);
  Deliver(call, package);
}

// The daily gift of the shop: a free daily package, claimed within its limit until the server's day turns.
CLOUD_FUNCTION(ReqFreeDailyShopItem) {
  const ShopShelf shelf = FindShelf(call, "DailyShop", call.params.Int("ShopItemID"));
  call.Require(shelf.package != nullptr, "SHOP_ITEM_NOT_FOUND");
  call.Require(IsFree(*shelf.package), "SHOP_ITEM_NOT_FOR_SALE");
  RequireOnSale(call, *shelf.package);
  Record(call, shelf);
  Deliver(call, *shelf.package);
}

// A free package of a time-limited page, claimed while the page runs and within its limit for good.
CLOUD_FUNCTION(ReqFreeTimeLimitShopItem) {
  const int id = call.params.Int("ShopItemID");
  const Ref<MasterIAP_Package> package = FindPackage(MasterTable::Instance().TimeLimitShop, id);
  call.Require(package != nullptr, "SHOP_ITEM_NOT_FOUND");
  call.Require(IsFree(*package), "SHOP_ITEM_NOT_FOR_SALE");
  RequireOnSale(call, *package);
  call.user()->TimeLimitShopHistory.Add(package->ID);
  Deliver(call, *package);
}

// The charging station trades a currency for a resource at the product's price, less a running station discount of
// its kind. A stamina refill costs what the missing stamina costs. Limited products count until the server's day turns.
CLOUD_FUNCTION(ChargeProduct) {
  const Ref<MasterChargeProduct> product = call.RowOf(MasterTable::Instance().MasterChargeProduct, "ChargeProductID");
  UserInfo& user = *call.user();
  const int count = call.params.Has("ChargeCount") ? call.params.Int("ChargeCount") : 1;
  call.Require(count >= 1 && (count == 1 || product->SupportMultiCharge), "CHARGE_COUNT_INVALID");
  call.Require(product->GetRemainBuyCount(call.user()) >= count, "SHOP_ITEM_SOLD_OUT");

  const bool refill = product->ProductType == "Stamina" && product->ProductValue < 0;
  // Counted wide: an unlimited product may be charged many times at once, and what it pays must fit.
  int64_t amount = static_cast<int64_t>(product->ProductValue) * count;
  std::string paidAs = product->ProductType;
  if (product->ProductType == "CardExp") {
    // A card-experience product names its item by the item's experience, and sells the item by the piece.
    const Ref<CardExpItemInfo> item = MasterTable::Const()->CardExpItems.Find(
        [&](const Ref<CardExpItemInfo>& each) { return each->Exp == product->ProductValue; });
    call.Require(item != nullptr, "SHOP_ITEM_NOT_FOR_SALE");
    paidAs = item->Type;
    amount = count;
  }
  int64_t price = product->CurrencyValue;
  if (refill) {
    const int missing = user.CurMaxStamina() - user.CurStamina();
    call.Require(missing > 0 && count == 1, "STAMINA_FULL");
    amount = missing;
    price = static_cast<int64_t>(std::ceil(MasterTable::Const()->StaminaPerCash * static_cast<float>(missing)));
  } else if (price > 0) {
    const Ref<EnchantEvent> sale = RulesHost::Get().GetCurrEvent().Find([&](const Ref<EnchantEvent>& event) {
      return event->Atb == "ChargingStation" && event->Param1 == product->ProductType &&
             event->IsOpen(call.now, call.user());
    });
    if (sale) price = static_cast<int64_t>(std::ceil((1 - sale->Param2) * static_cast<double>(price)));
  }
  price *= count;
  call.Require(price <= std::numeric_limits<int>::max() && amount > 0 && amount <= std::numeric_limits<int>::max(),
               "CHARGE_COUNT_INVALID");
  if (price > 0) Charge(call, product->CurrencyType, static_cast<int>(price));

  if (product->BuyLimitCount != -1) {
    user.ChargingStationHistory.RemoveAll([&](const auto& purchase) { return purchase->Date <= call.now; });
    const auto purchase = New<PackagePurchaseCountCooltime>();
    purchase->ShopItemID = product->ID;
    purchase->PurchaseCount = count;
    purchase->Date = ServerDateTime::FromServerTime(NextDay(call.now));
    user.ChargingStationHistory.Add(purchase);
  }
  call.reply.Set("Rewards",
                 Grant(call, List<Ref<GeneralReward>>{New<GeneralReward>(paidAs, static_cast<int>(amount))}));
}

// Mileage buys its items by the piece, up to 99 at once. An item with no mileage price is not for sale: nothing
// would hold its quantity.
CLOUD_FUNCTION(BuyMileageItem) {
  const Ref<MasterMileageShopItem> item = call.RowOf(MasterTable::Instance().MileageShop, "ShopItemID");
  const int count = call.params.Int("BuyCount");
  call.Require(count >= 1 && count <= 99, "CHARGE_COUNT_INVALID");
  call.Require(item->CurrencyAmount > 0 && item->IsSellable(call.user(), call.now), "SHOP_ITEM_NOT_FOR_SALE");
  const bool once =
      item->ExtraReward.Any([](const Ref<GeneralReward>& reward) { return reward->RewardType == "CardBack"; });
  call.Require(count == 1 || !once, "CHARGE_COUNT_INVALID");
  const int64_t price = static_cast<int64_t>(item->CurrencyAmount) * count;
  call.Require(price <= std::numeric_limits<int>::max(), "SHORTAGE_MILEAGE");
  Charge(call, "Mileage", static_cast<int>(price));

  List<Ref<GeneralReward>> rewards;
  for (int i = 0; i < count; ++i) rewards.AddRange(item->ExtraReward);
  const List<Value> granted = Grant(call, rewards);
  if (granted.Count() == 1) call.reply.Set("Reward", granted[0]);
  call.reply.Set("Rewards", granted);
}

// Stamina for a watched ad. The game only says that the ad ran, so the server holds the day's count: it starts
// afresh when the server's day turns. A player with two memberships running watches none, and takes what is left of
// the day's recharges at once, as their button shows.
CLOUD_FUNCTION(RechargeStaminaAd) {
  UserInfo& user = *call.user();
  RenewStaminaAdRecharges(call);
  const ConstValue& rules = *MasterTable::Const();
  const int left = static_cast<int>(rules.StaminaRechargeByAdMaxCount) - user.StaminaRechargeByAdCount;
  call.Require(left > 0, "STAMINA_AD_USED_UP");
  call.Require(user.CurStamina() < user.CurMaxStamina(), "STAMINA_FULL");
  const int taken = user.GetMembershipCount(call.now) > 1 ? left : 1;
  user.StaminaRechargeByAdCount += taken;
  call.reply.Set("Rewards",
                 Grant(call, List<Ref<GeneralReward>>{New<GeneralReward>("Stamina", rules.StaminaRechargeAd * taken)}));
}

// The reward of the first purchase from the store, claimed once. Only a store purchase that the server has verified
// makes it claimable, so a player who never bought from the store has nothing to claim.
CLOUD_FUNCTION(ReqFirstPurchaseReward) {
  UserInfo& user = *call.user();
  call.Require(user.FirstPurchaseRewardState <= 1, "ALREADY_TAKEN_REWARD");
  call.Require(user.FirstPurchaseRewardState == 1, "FIRST_PURCHASE_REWARD_NOT_EARNED");
  user.FirstPurchaseRewardState = 2;
  const auto rewards = MasterTable::Const()->FirstPurchaseReward.Select(
      [](const Ref<PackageInnerItem>& item) { return Ref<GeneralReward>(item); });
  call.reply.Set("Rewards", Grant(call, rewards));
}
