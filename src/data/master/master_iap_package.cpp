/*
 * Decides whether each kind of shop package can be shown, sold or bought again, and builds the
 * package texts and reward lists. The shared base handles limits and prerequisites, while each
 * shop passes in its own history from the user. One-time, time-limited and conditional shops count
 * IDs in a permanent list; weekly, monthly and daily shops count only purchases that are still
 * cooling down. Selling, prerequisite and limit are separate questions, and not every IsSellable
 * covers the limit, so a full check also needs IsBuyPrevItem and IsSoldOut.
 */
#include "data/master/master_iap_package.h"

#include "data/master/enchant_event.h"
#include "data/master/purchase_cooltime.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"

namespace {

int PurchasesCoolingDown(const List<Ref<PackagePurchaseCooltime>>& history, int shopItemID) {
  const DateTime now = Util::GetServerTime();
  // Nothing is reset when a period ends: an old purchase simply stops counting, which frees its
  // place under the limit.
  return history.Count([&](const auto& purchase) { return purchase->CountsAgainst(shopItemID, now); });
}

// Nobody should pay for a card back or a skin that they already have.
bool GrantsOwnedCosmetic(const MasterIAP_Package& package, const Ref<UserInfo>& user) {
  return package.Rewards.Any([&](const Ref<PackageInnerItem>& item) {
    return (item->RewardType == "CardBack" && user->CardBackList.Contains(item->RewardValue)) ||
           (item->RewardType == "UISkin" && user->UISkinList.Contains(item->RewardValue));
  });
}

bool HasExtraInfo(const Dict& extraInfos, const std::string& key, const Value& value) {
  // A missing key never matches, not even when compared with an empty value.
  const Value* held = extraInfos.Find(key);
  return held && *held == value;
}

}  // namespace

PackageInnerItem::PackageInnerItem(const Ref<PackageInnerItem>& other)
    : GeneralReward(other->RewardType, other->RewardValue, other->Extra), Hidden(other->Hidden) {
  // The base constructor used above takes only type, value and extra, so the array values are
  // carried over separately.
  ArrayValues = other->ArrayValues;
}

List<Ref<GeneralReward>> PackageInnerItem::ToMergeedItemList(const List<Ref<PackageInnerItem>>& list) {
  List<Ref<GeneralReward>> merged;
  for (const auto& item : list) {
    if (item->RewardType != "RandomCard") {
      // Entries other than random cards are passed on as the same objects, so changing one in the
      // result changes the package too.
      merged.Add(item);
      continue;
    }
    auto pool = FindRow(merged, [&](const GeneralReward& shown) {
      return shown.RewardType == item->RewardType && shown.RewardValue == item->RewardValue;
    });
    if (!pool) {
      // The pool gets an object of its own because its Extra is counted up below; reusing the
      // entry would alter the package. Starting from 0, three cards of one pool end with Extra 3,
      // shown at the place of the first card. The looks come from that first card as well.
      pool = New<GeneralReward>(item->RewardType, item->RewardValue, 0);
      pool->OverrideName = item->OverrideName;
      pool->OverrideTex1 = item->OverrideTex1;
      pool->OverrideTexSize = item->OverrideTexSize;
      pool->OverrideTexScale = item->OverrideTexScale;
      merged.Add(pool);
    }
    ++pool->Extra;
  }
  return merged;
}

bool MasterIAP_Package::IsSoldOut(const Ref<UserInfo>& user) const {
  // A limit of 0 means sold out from the start, since zero purchases already reach it; only -1
  // lifts the limit.
  return BuyLimitCount != -1 && GetBuyCount(user) >= BuyLimitCount;
}

std::string MasterIAP_Package::GetTooltip() const {
  std::string text = WithColorTag("FFD766", GetName());
  if (!TooltipTop.empty()) text += "\n" + GetLocalStr(TooltipTop);
  if (!HideRewardsTooltip) {
    // The list is rebuilt with the base type, as a list of derived references does not convert to
    // a list of base ones.
    const auto contents = Rewards.Select([](const auto& item) { return Ref<GeneralReward>(item); });
    text += "\n" + ClientUtil::GetRewardsInfoStr(contents, true);
  }
  if (Mileage > 0) text += "\n(" + FormatLocal("CODE_ACC_MILEAGE", Mileage) + ")";
  if (!TooltipBottom.empty()) text += "\n\n" + GetLocalStr(TooltipBottom);
  return text;
}

bool MasterIAP_Package::IsBuyPrevItem(const List<int>& shopHistory) const {
  return PrevItem == -1 || shopHistory.Contains(PrevItem);
}

int MasterIAP_Package::GetBuyCount(const List<int>& shopHistory) const {
  return shopHistory.Count([this](int id) { return id == ID; });
}

bool MasterOneTimeShopItem::IsBuyPrevItem(const Ref<UserInfo>& user) const {
  // The override hides the base overload that takes a list, so the call has to be qualified.
  return MasterIAP_Package::IsBuyPrevItem(user->OneTimeShopHistory);
}

int MasterOneTimeShopItem::GetBuyCount(const Ref<UserInfo>& user) const {
  return MasterIAP_Package::GetBuyCount(user->OneTimeShopHistory);
}

std::string MasterOneTimeShopItem::GetShopName() const { return "OneTimeShop"; }

bool MasterTimeLimitShopItem::IsSellable(const Ref<UserInfo>& user, DateTime now) const {
  // Showing ignores the limit and selling does not, so a sold-out package can stay visible without
  // being sellable.
  return IsShowable(user, now) && !IsSoldOut(user);
}

bool MasterTimeLimitShopItem::IsBuyPrevItem(const Ref<UserInfo>& user) const {
  return MasterIAP_Package::IsBuyPrevItem(user->TimeLimitShopHistory);
}

int MasterTimeLimitShopItem::GetBuyCount(const Ref<UserInfo>& user) const {
  return MasterIAP_Package::GetBuyCount(user->TimeLimitShopHistory);
}

std::string MasterTimeLimitShopItem::GetShopName() const { return "TimeLimitShop"; }

bool MasterTimeLimitShopItem::IsShowable(const Ref<UserInfo>& user, DateTime now) const { return IsEnabled(user, now); }

bool MasterTimeLimitShopItem::IsEnabled(const Ref<UserInfo>& user, DateTime now) const {
  const bool running =
      IsEventItem ? GetActivatedEventSetInfo(user) != nullptr : IsWithinWindow(BeginDate, EndDate, now);
  const bool unlocked =
      SetID < 0 || ReqPackageList.All([&](int id) { return user->TimeLimitShopHistory.Contains(id); });
  return Enabled && running && unlocked && !GrantsOwnedCosmetic(*this, user);
}

bool MasterTimeLimitShopItem::CheckShowReqItem(const Ref<UserInfo>& user) const {
  const ::Value* required = ExtraInfos.Find("ShowReqItem");
  // The requirement is optional and is not part of IsEnabled, so a caller that wants it must ask
  // for it.
  return !required || user->TimeLimitShopHistory.Contains(required->To<int>());
}

Ref<EventSetIDInfo> MasterTimeLimitShopItem::GetActivatedEventSetInfo(const Ref<UserInfo>& user) const {
  const DateTime now = Util::GetServerTime();
  // The result is null when the set is not active; a set that ends exactly now no longer counts.
  return FindRow(user->ActivatedEventSetID,
                 [&](const EventSetIDInfo& set) { return set.SetID == SetID && set.EndDate > now; });
}

bool MasterTimeLimitShopItem::CheckExtraInfos(const std::string& key, const ::Value& value) const {
  return HasExtraInfo(ExtraInfos, key, value);
}

bool TimeLimitShopGroup::Showable(const Ref<UserInfo>& user, DateTime now) const {
  // Sold-out packages still keep their page visible, because IsShowable does not look at the
  // limit.
  return ShopItems.Any([&](int id) { return Tables().TimeLimitShop[id]->IsShowable(user, now); });
}

bool TimeLimitShopGroup::HasFreeItem(const Ref<UserInfo>& user) const {
  return ShopItems.Any([&](int id) {
    const auto item = Tables().TimeLimitShop[id];
    // A free item counts only while the player could take it: its predecessor is bought and its
    // limit is not used up.
    return item->MarketPriceWon == 0 && item->IsBuyPrevItem(user) && !item->IsSoldOut(user);
  });
}

bool MasterConditionalPackageShopItem::IsSellable(const Ref<UserInfo>& user, DateTime now) const {
  return IsShowable(user, now) && !IsSoldOut(user);
}

bool MasterConditionalPackageShopItem::IsBuyPrevItem(const Ref<UserInfo>& user) const {
  return MasterIAP_Package::IsBuyPrevItem(user->ConditionalPackageShopHistory);
}

int MasterConditionalPackageShopItem::GetBuyCount(const Ref<UserInfo>& user) const {
  return MasterIAP_Package::GetBuyCount(user->ConditionalPackageShopHistory);
}

std::string MasterConditionalPackageShopItem::GetShopName() const { return "ConditionalPackageShop"; }

bool MasterConditionalPackageShopItem::IsShowable(const Ref<UserInfo>& user, DateTime now) const {
  return Enabled && IsEnabled(user, now);
}

bool MasterConditionalPackageShopItem::IsEnabled(const Ref<UserInfo>& user, DateTime now) const {
  // The player's list of current offers decides, not dates in the table. An offer ends at the very
  // moment of its EndDate.
  const bool offered = user->CurConditionalPackages.Any(
      [&](const Ref<ConditionalPackageInfo>& offer) { return offer->PackageID == ID && offer->EndDate > now; });
  return offered && !GrantsOwnedCosmetic(*this, user);
}

bool MasterConditionalPackageShopItem::CheckExtraInfos(const std::string& key, const Value& value) const {
  return HasExtraInfo(ExtraInfos, key, value);
}

bool MasterWeeklyShopItem::IsSellable(const Ref<UserInfo>&, DateTime now) const {
  if (WeekRemainder < 0) return Enabled;
  // The calendar starts on a Monday, so weeks do too. The rotation alone decides: Enabled plays no part.
  const int64_t day = now.ticks / TimeSpan::kDay;
  // Day numbers near 740,000 fit a float exactly, and the quotient is fine enough that a Sunday's
  // 6/7 does not round up into the next week.
  const int week = FloorToInt(static_cast<float>(day) / 7);
  // The divisor is tested first so that the modulo never divides by zero. Day 738,000 lies in week
  // 105,428; with a divisor of 4 the remainder is 0, so items with WeekRemainder 0 are on sale.
  return WeekDivisor >= 1 && week % WeekDivisor == WeekRemainder;
}

bool MasterWeeklyShopItem::IsBuyPrevItem(const Ref<UserInfo>&) const { return true; }

int MasterWeeklyShopItem::GetBuyCount(const Ref<UserInfo>& user) const {
  return PurchasesCoolingDown(user->WeeklyShopHistory, ID);
}

std::string MasterWeeklyShopItem::GetShopName() const { return "WeeklyShop"; }

bool MasterMonthlyShopItem::IsBuyPrevItem(const Ref<UserInfo>&) const { return true; }

int MasterMonthlyShopItem::GetBuyCount(const Ref<UserInfo>& user) const {
  return PurchasesCoolingDown(user->MonthlyShopHistory, ID);
}

std::string MasterMonthlyShopItem::GetShopName() const { return "MonthlyShop"; }

bool MasterDailyShopItem::IsSellable(const Ref<UserInfo>& user, DateTime now) const {
  // These checks come first, so an event can extend the dates but cannot bring back a disabled or
  // sold-out item.
  if (!Enabled || IsSoldOut(user)) return false;
  if (IsWithinWindow(BeginDate, EndDate, now)) return true;
  return RulesHost::Get().GetCurrEvent().Any([&](const Ref<EnchantEvent>& event) {
    const Value listed = event->Param.GetOr("DailyShopItems");
    // The parameter may be absent or of another type, so IsList has to be tested before AsList.
    return event->Action == "ShowDailyShopItems" && event->GetRealEndDate(now) > now && listed.IsList() &&
           listed.AsList().Contains(ID);
  });
}

bool MasterDailyShopItem::IsBuyPrevItem(const Ref<UserInfo>&) const { return true; }

int MasterDailyShopItem::GetBuyCount(const Ref<UserInfo>& user) const {
  return PurchasesCoolingDown(user->DailyShopHistory, ID);
}

std::string MasterDailyShopItem::GetShopName() const { return "DailyShop"; }
