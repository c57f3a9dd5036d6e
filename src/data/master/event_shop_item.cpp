/*
 * Applies an event shop's stock limits and page locks to one player, matching each item to its
 * bought count by its position in the list.
 */
#include "data/master/event_shop_item.h"

int EventShopRules::RemainSellCnt(const Ref<EventShopItemBase>& item) const {
  return item->SellCount - (history_ ? history_->GetOr(shop_.IndexOf(item), 0) : 0);
}

bool EventShopRules::PageSoldOut(int page) const {
  // Without a history no page counts as sold out, so pages from 1 on stay locked.
  return history_ &&
         shop_.All([&](const Ref<EventShopItemBase>& item) { return item->ShopPage != page || !InStock(item); });
}

bool EventShopRules::IsLockedItem(const Ref<EventShopItemBase>& item) const {
  return item->ShopPage >= 1 && !PageSoldOut(item->ShopPage - 1);
}

bool EventShopRules::CanBuyAny(std::string_view tokenType, int tokens) const {
  return shop_.Any([&](const Ref<EventShopItemBase>& item) {
    return item->CurrencyType == tokenType && item->CurrencyAmount <= tokens && InStock(item) && !IsLockedItem(item);
  });
}

bool EventShopRules::InStock(const Ref<EventShopItemBase>& item) const {
  return item->SellCount < 0 || RemainSellCnt(item) > 0;
}
