#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/event_shops.h"
#include "server/calls/wallet.h"

// The event shop's goods turn by the server's clock, so the game asks once its count has run out; an early ask finds
// nothing to turn.
CLOUD_FUNCTION(RefreshKingdomShopByTime) { KeepEventShop(call); }

// New goods at once for event tokens.
CLOUD_FUNCTION(RefreshEventShop) {
  KeepEventShop(call);
  const Ref<EventShopInfo> shop = call.user()->CurEventShop;
  call.Require(shop && shop->MasterEventShopID >= 0, "EVENT_SHOP_CLOSED");
  call.Require(shop->Refreshable, "EVENT_SHOP_NOT_REFRESHABLE");
  call.Require(call.params.Text("PriceType", 32) == "EventToken", "EVENT_SHOP_NOT_REFRESHABLE");
  Charge(call, "EventToken", shop->RefreshPriceET);
  shop->RefreshCount += 1;
  RedrawEventShop(call);
}

// Buys the good at "ItemIdx" of the goods the game showed ("MasterEventShopID", "TotalRefreshCount"), once, at the
// price the server drew. Goods that have turned meanwhile are refused; a good bought already answers
// "KINGDOM_SHOP_SOLDOUT".
CLOUD_FUNCTION(BuyEventShopItem) {
  KeepEventShop(call);
  const Ref<EventShopInfo> shop = call.user()->CurEventShop;
  call.Require(shop && shop->MasterEventShopID >= 0 && shop->MasterEventShopID == call.params.Int("MasterEventShopID"),
               "EVENT_SHOP_CLOSED");
  call.Require(shop->TotalRefreshCount == call.params.Int("TotalRefreshCount"), "EVENT_SHOP_CHANGED");
  const int index = call.params.Index("ItemIdx", shop->SellList.Count());
  EventShopItemInfo& item = *shop->SellList[index];
  call.Require(!item.SoldOut, "KINGDOM_SHOP_SOLDOUT");
  const bool free = item.CurrencyType == "None";
  call.Require(free || item.CurrencyAmount >= 0, "SHOP_ITEM_NOT_FOR_SALE");
  if (!free) Charge(call, item.CurrencyType, item.CurrencyAmount);
  // A free good comes multiplied to a player of two memberships, as the good's caption shows it to them.
  const int64_t amount =
      static_cast<int64_t>(item.ProductValue) *
      (free && call.user()->IsDoubleMember(call.now) ? std::max(1, MasterTable::Const()->ShopMultiplierByAd) : 1);
  call.Require(amount <= std::numeric_limits<int>::max(), "SHOP_ITEM_NOT_FOR_SALE");
  item.SoldOut = true;
  call.reply.Set("Rewards",
                 Grant(call, List<Ref<GeneralReward>>{New<GeneralReward>(item.ProductType, static_cast<int>(amount))}));
}
