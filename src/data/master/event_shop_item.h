#pragma once

#include "base/base.h"

// An item of an event's token shop. Its position in the shop is its index in the player's shop history.
struct EventShopItemBase : Object {
  std::string ProductType;
  std::string CurrencyType;
  int ProductValue = 0;
  int CurrencyAmount = 0;
  int SellCount = -1;  // per player; below 0 for no limit
  int ShopPage = -1;   // a page unlocks when the one before is sold out
  bool Highlight = false;
  bool HideTooltip = false;
  float ItemScale = 0;
};

// The rules of an event's token shop for one player. A view: it must not outlive what it is given.
class EventShopRules {
 public:
  // `progress` is the player's record of the event, with its ShopHistory; empty for a player who has not joined.
  template <class Progress>
  EventShopRules(const List<Ref<EventShopItemBase>>& shop, const Ref<Progress>& progress)
      : shop_(shop), history_(progress ? &progress->ShopHistory : nullptr) {}

  int RemainSellCnt(const Ref<EventShopItemBase>& item) const;  // negative for an unlimited item
  bool PageSoldOut(int page) const;
  bool IsLockedItem(const Ref<EventShopItemBase>& item) const;
  bool CanBuyAny(std::string_view tokenType, int tokens) const;

 private:
  bool InStock(const Ref<EventShopItemBase>& item) const;

  const List<Ref<EventShopItemBase>>& shop_;
  const List<int>* history_;
};
