#pragma once

#include "base/base.h"

struct EnchantEvent;
struct GeneralReward;
struct MasterUISkin;
struct MasterUISkinSet;
struct UserInfo;

// What skins, card backs and their sets cost. The screens show these prices and the server charges them.

// A price that is paid with purchases in a time-limited shop, not with a currency.
inline constexpr std::string_view kShopPurchasePrice = "TimeLimitShopSetBuyCount";

template <class Item>
float RunningDiscount(const Item& item, DateTime now) {
  return item.IsDiscount(now) ? item.DiscountRatio : 0;
}
float RunningSetDiscount(const MasterUISkinSet& set, DateTime now);  // each part brings half of its own
int DiscountedPrice(const GeneralReward& price, float discount);

// For a skin with a kShopPurchasePrice: the running event that offers it, if any, and the purchases not yet spent.
Ref<EnchantEvent> FindShopSkinEvent(const MasterUISkin& skin);
int ShopPurchasesLeft(const UserInfo& user, int shopSetID);
