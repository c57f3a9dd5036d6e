#pragma once

#include "data/master/general_reward.h"
#include "data/master/merchant_goods.h"

// The place of one of the rows (none of them empty), drawn by weight with the secrets' generator; a weight
// counts up to a million, which keeps their sum within an int.
int DrawShopGood(const List<Ref<MasterPackManShopItem>>& rows);

// One good of a drawn offer (the travelling merchant's, the trade shop's, the event shop's) as its row sells it: a row
// without a price is free.
template <class Good>
Ref<Good> ShopGoodOf(const MasterPackManShopItem& row) {
  const auto good = New<Good>();
  if constexpr (requires { good->ID; }) good->ID = row.ID;
  good->Name = row.Name;
  good->Icon = row.Icon;
  good->ProductType = row.Product->RewardType;
  good->ProductValue = row.Product->RewardValue;
  good->CurrencyType = row.Price ? row.Price->RewardType : "None";
  good->CurrencyAmount = row.Price ? row.Price->RewardValue : 0;
  return good;
}
