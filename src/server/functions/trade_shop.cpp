#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/shop_goods.h"
#include "server/calls/wallet.h"
#include "server/game_service.h"

// The trade shop's goods are drawn on the server for each player and replaced at the server's midnight. A good without
// a price is free; taken after an advert it pays `ShopMultiplierByAd` times over. The game only says that the advert
// ran, so what holds it is that each good is taken once.

namespace {

List<Ref<TradeShopItemInfo>> DrawGoods(const CloudCall& call, int count) {
  List<Ref<MasterPackManShopItem>> goods = call.service.goods.TradeShop.Where(
      [](const Ref<MasterPackManShopItem>& row) { return row->Enabled && row->Weight > 0 && row->Product; });
  List<Ref<TradeShopItemInfo>> offer;
  while (offer.Count() < count && !goods.Empty()) {
    const int pick = DrawShopGood(goods);
    const auto item = ShopGoodOf<TradeShopItemInfo>(*goods[pick]);
    item->PurchaseLimit = 1;
    offer.Add(item);
    goods.RemoveAt(pick);
  }
  return offer;
}

// A new offer once the last one's day is over.
void Restock(CloudCall& call) {
  TradeShopInfo& shop = *call.user()->TradeShop;
  if (call.now < shop.NextRefreshDate.ToServerTime() && !shop.SellList.Empty()) return;
  shop.SellList = DrawGoods(call, std::max(1, MasterTable::Const()->TradeShopSellCnt));
  shop.NextRefreshDate = ServerDateTime::FromServerTime(call.now.Date().AddDays(1));
}

}  // namespace

CLOUD_FUNCTION(FetchTradeShop) { Restock(call); }

// Buys the good at "ItemIdx" once, at the price the server drew. A good bought already answers "Result"
// "KINGDOM_SHOP_SOLDOUT" and pays nothing; so does an offer that has been replaced meanwhile, which the game fetches
// anew.
CLOUD_FUNCTION(BuyTradeShopItem) {
  TradeShopInfo& shop = *call.user()->TradeShop;
  if (call.now >= shop.NextRefreshDate.ToServerTime()) {
    call.reply.Set("Result", "KINGDOM_SHOP_SOLDOUT");
    return;
  }
  const int index = call.params.Index("ItemIdx", shop.SellList.Count());
  TradeShopItemInfo& item = *shop.SellList[index];
  if (item.SoldOut) {
    call.reply.Set("Result", "KINGDOM_SHOP_SOLDOUT");
    return;
  }
  const bool free = item.CurrencyType == "None";
  call.Require(free || item.CurrencyAmount >= 0, "SHOP_ITEM_NOT_FOR_SALE");
  if (!free) Charge(call, item.CurrencyType, item.CurrencyAmount);
  const bool multiplied = free && call.params.Has("MultiplyReward") && call.params.Bool("MultiplyReward");
  const int64_t amount = static_cast<int64_t>(item.ProductValue) *
                         (multiplied ? std::max(1, MasterTable::Const()->ShopMultiplierByAd) : 1);
  call.Require(amount <= std::numeric_limits<int>::max(), "SHOP_ITEM_NOT_FOR_SALE");
  item.SoldOut = true;
  item.PurchaseCount += 1;
  call.reply.Set("Result", "OK");
  call.reply.Set("Rewards",
                 Grant(call, List<Ref<GeneralReward>>{New<GeneralReward>(item.ProductType, static_cast<int>(amount))}));
}
