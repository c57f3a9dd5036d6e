/*
 * Keeps one record per enabled shop for the player and fills its slots with weighted offers.
 * KeepTokenShops decides when a cycle is over, resets the spent tokens and the next reset time,
 * and then has DrawTokenShopSlots replace the offers. Drawing alone leaves tokens and reset time
 * as they are, so slots can be redrawn within a cycle.
 */
#include "server/calls/token_shops.h"

#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/weighted_draw.h"

namespace {

const DateTime kCycleStart(2024, 1, 1);  // a Monday

// With a cycle of 1440 minutes, January 3 2024 at 10:00 is two whole cycles past the start, so the
// reset is the third, January 4 at midnight. A time exactly on a turn at or after the start gets
// the following one. Before the start the division is made on the positive distance: one and a
// half cycles early gives one cycle before the start.
DateTime NextReset(const MasterTokenShop& shop, DateTime now) {
  const int64_t cycle = TimeSpan::FromMinutes(std::max(shop.ResetCycleMinute, 1)).ticks;
  const int64_t passed = (now - kCycleStart).ticks;
  const int64_t cycles = passed >= 0 ? passed / cycle + 1 : -((-passed) / cycle);
  return kCycleStart + TimeSpan{cycles * cycle};
}

// From 10 to 25 in steps of 10 there are two prices, 10 and 20: the maximum is met only when the
// steps land on it. A maximum below the minimum leaves the minimum as the one price.
int DrawPrice(const MasterTokenShopProduct& product) {
  const int low = std::max(product.TokenAmountMin, 0);
  const int high = std::max(product.TokenAmountMax, low);
  const int step = std::max(product.TokenAmountStep, 1);
  return low + step * DrawBelow((high - low) / step + 1);
}

}  // namespace

void DrawTokenShopSlots(CloudCall& call, const MasterTokenShop& shop, TokenShopInfo& info) {
  const MasterTable& tables = MasterTable::Instance();
  // Taken before the old slots are cleared, so new offers never reuse an ID of those they replace:
  // after 1 to 4 come 5 and up.
  int nextID = 1;
  for (const auto& slot : info.SlotInfos) nextID = std::max(nextID, slot->ID + 1);
  info.SlotInfos.Clear();
  for (const int slotID : shop.SlotIDs) {
    const Ref<MasterTokenShopSlot> slot = FindByID(tables.MasterTokenShopSlot, slotID);
    if (!slot || !slot->Enabled) continue;
    List<Ref<MasterTokenShopProduct>> products;
    for (const int productID : slot->ProductIds) {
      const Ref<MasterTokenShopProduct> product = MasterTokenShopProduct::GetDataByID(productID);
      if (product && product->Enabled && product->ShowChance > 0 && !product->Rewards.Empty()) products.Add(product);
    }
    const int pick = DrawIndex(products.Select([](const auto& product) { return double{product->ShowChance}; }));
    // No product could be drawn, so the slot gets no offer and uses up no ID.
    if (pick < 0) continue;
    const auto offer = New<TokenShopSlotInfo>();
    offer->ID = nextID++;
    offer->MasterSlotID = slot->ID;
    offer->ProductID = products[pick]->ID;
    offer->Price = DrawPrice(*products[pick]);
    info.SlotInfos.Add(offer);
  }
  info.LastRefreshSlotTime = call.now;
}

void KeepTokenShops(CloudCall& call) {
  UserInfo& user = *call.user();
  for (const Ref<MasterTokenShop>& shop : MasterTable::Instance().MasterTokenShop) {
    if (!shop || !shop->Enabled) continue;
    Ref<TokenShopInfo> info =
        user.TokenShopInfos.Find([&](const Ref<TokenShopInfo>& each) { return each->TokenShopID == shop->ID; });
    if (!info) {
      info = New<TokenShopInfo>();
      info->TokenShopID = shop->ID;
      info->Level = 1;
      user.TokenShopInfos.Add(info);
    }
    // A shop without offers is drawn at once, whatever its reset time, which is also how a record
    // just made gets its first slots.
    if (call.now < info->NextResetTime && !info->SlotInfos.Empty()) continue;
    info->UsedToken = 0;
    info->NextResetTime = NextReset(*shop, call.now);
    DrawTokenShopSlots(call, *shop, *info);
  }
}
