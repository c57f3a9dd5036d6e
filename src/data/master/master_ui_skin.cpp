/*
 * Holds the sale and discount rules that skins and card backs share. Two templates read the fields
 * that both types name alike, and each type passes in its own list of owned IDs.
 */
#include "data/master/master_ui_skin.h"

#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

namespace {

template <class Cosmetic>
bool IsCosmeticSellable(const Cosmetic& item, const List<int>& ownedIDs) {
  // Either a market ID or a nonzero Price is enough.
  const bool hasPrice = !item.MarketItemID.empty() || item.Price;
  return item.Enabled && hasPrice && !item.Legacy && !ownedIDs.Contains(item.ID);
}

template <class Cosmetic>
bool IsCosmeticDiscounted(const Cosmetic& item, DateTime now) {
  if (item.Repeat == "EveryYear")
    return MasterUISkin::CheckDate_EveryYear(item.BeginDiscountDate, item.EndDiscountDate, now);
  return IsWithinWindow(item.BeginDiscountDate, item.EndDiscountDate, now);
}

}  // namespace

bool MasterUISkin::IsSellable(const Ref<UserInfo>& user, DateTime) const {
  return IsCosmeticSellable(*this, user->UISkinList);
}

bool MasterUISkin::IsDiscount(DateTime now) const { return IsCosmeticDiscounted(*this, now); }

ServerDateTime MasterUISkin::GetRealEndDiscountDate(DateTime now) const {
  return GetRealEndDiscountDate(EndDiscountDate, now);
}

bool MasterUISkin::CheckDate_EveryYear(ServerDateTime begin, ServerDateTime end, DateTime now) {
  DateTime opens = begin;
  DateTime closes = end;
  // Both ends move together, so a window across New Year keeps its shape. For 20 Dec 2022 to 5 Jan
  // 2023 and a now of 1 Jan 2025, two steps give 20 Dec 2024 to 5 Jan 2025, which is open.
  while (closes < now) {
    opens = opens.AddYears(1);
    closes = closes.AddYears(1);
  }
  return IsWithinWindow(opens, closes, now);
}

ServerDateTime MasterUISkin::GetRealEndDiscountDate(ServerDateTime end, DateTime now) {
  // Steps the end as CheckDate_EveryYear does, so the date given matches the window tested there.
  // An end that has not passed is kept.
  DateTime closes = end;
  while (closes < now) closes = closes.AddYears(1);
  return ServerDateTime::FromServerTime(closes);
}

bool MasterCardBack::IsSellable(const Ref<UserInfo>& user, DateTime) const {
  return IsCosmeticSellable(*this, user->CardBackList);
}

bool MasterCardBack::IsDiscount(DateTime now) const { return IsCosmeticDiscounted(*this, now); }

ServerDateTime MasterCardBack::GetRealEndDiscountDate(DateTime now) const {
  return MasterUISkin::GetRealEndDiscountDate(EndDiscountDate, now);
}
