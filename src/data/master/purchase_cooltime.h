#pragma once

#include "core/server_date_time.h"

// A purchase of an item that can be bought again later.
struct PackagePurchaseCooltime : Object {
  int ShopItemID = 0;
  ServerDateTime Date;  // the purchase counts until then

  bool CountsAgainst(int shopItemID, DateTime now) const { return ShopItemID == shopItemID && Date > now; }
};

// Several purchases that cool down together.
struct PackagePurchaseCountCooltime : PackagePurchaseCooltime {
  int PurchaseCount = 0;
};
