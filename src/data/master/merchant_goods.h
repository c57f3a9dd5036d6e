#pragma once

#include "data/master/master_data.h"

struct GeneralReward;

// One of the goods that the travelling merchant may bring, or the trade shop may offer. The server draws an offer from
// the enabled rows, by their weight and without repeating one; `Name` may stay empty for the product's own caption.
struct MasterPackManShopItem : MasterData {
  Ref<GeneralReward> Product;  // what one purchase gives
  Ref<GeneralReward> Price;    // what it costs, in one currency; a trade good without one is free
  int Weight = 1;
  std::string Icon;
};
