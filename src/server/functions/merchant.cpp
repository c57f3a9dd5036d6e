#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/event_switches.h"
#include "server/calls/shop_goods.h"
#include "server/calls/wallet.h"
#include "server/game_service.h"
#include "server/players/player_records.h"

// The travelling merchant comes for `PackmanStayMinutes`, is away for `PackmanAwayMinutes` and comes again. What it
// sells is drawn on the server from its goods (ShopGoods) each visit and at each refresh; the player's record holds
// the offer with its prices, so a purchase pays what the server drew and never what a game says.

namespace {

bool IsHere(const PackManShopInfo& visit, DateTime now) {
  return !visit.SellList.Empty() && now < visit.EndDate.ToServerTime();
}

// Draws `count` goods by weight, none twice.
List<Ref<PackManShopItemInfo>> DrawOffer(const CloudCall& call, int count) {
  List<Ref<MasterPackManShopItem>> goods =
      call.service.goods.PackManShop.Where([](const Ref<MasterPackManShopItem>& row) {
        return row->Enabled && row->Weight > 0 && row->Product && row->Price;
      });
  List<Ref<PackManShopItemInfo>> offer;
  while (offer.Count() < count && !goods.Empty()) {
    const int pick = DrawShopGood(goods);
    offer.Add(ShopGoodOf<PackManShopItemInfo>(*goods[pick]));
    goods.RemoveAt(pick);
  }
  return offer;
}

int OfferSize() { return std::max(1, MasterTable::Const()->PackmanSellCnt); }

void Arrive(CloudCall& call, PackManShopInfo& visit) {
  const ConstValue& rules = *MasterTable::Const();
  visit.SellList = DrawOffer(call, OfferSize());
  if (visit.SellList.Empty()) return;
  visit.AppearCount += 1;
  visit.RefreshCount = 0;
  visit.FreeRefreshCount = 0;
  visit.NextAppearMinutes = rules.PackmanAwayMinutes;
  visit.EndDate = ServerDateTime::FromServerTime(call.now.AddMinutes(rules.PackmanStayMinutes));
}

void SendVisit(CloudCall& call) {
  const Dict visit = PlayerRecords::FullForm(*call.user()->PackManShop);
  for (const char* key :
       {"AppearCount", "RefreshCount", "FreeRefreshCount", "SellList", "EndDate", "NextAppearMinutes"}) {
    call.reply.Set(key, visit.GetOr(key));
  }
}

// A refusal of a refresh is a reply of its own, as the merchant's screen reads it.
bool RefuseRefresh(CloudCall& call, bool refused, const char* key) {
  if (refused) call.reply.Set("ErrCode", key);
  return refused;
}

Ref<EnchantEvent> FreeRefreshEvent(CloudCall& call) {
  return RunningEvents(call).Find([](const Ref<EnchantEvent>& event) {
    return event->Atb == "PackmanShop" && event->Action == "SetMaxFreeRefreshCnt";
  });
}

}  // namespace

// The merchant's visit: the current one, or a new one once the last visit and the time away are over. A visit needs
// goods (ShopGoods); without them the merchant stays away.
CLOUD_FUNCTION(FetchPackManShop) {
  PackManShopInfo& visit = *call.user()->PackManShop;
  const bool gone = visit.SellList.Empty() ||
                    call.now >= visit.EndDate.ToServerTime().AddMinutes(std::max(0, visit.NextAppearMinutes));
  if (!IsHere(visit, call.now) && gone) Arrive(call, visit);
  SendVisit(call);
}

// Buys the offer at "ItemIdx" once, at the price the server drew. An offer bought already answers "Result"
// "KINGDOM_SHOP_SOLDOUT" and pays nothing.
CLOUD_FUNCTION(BuyPackManShopItem) {
  PackManShopInfo& visit = *call.user()->PackManShop;
  call.Require(IsHere(visit, call.now), "LABEL_KINGDOM_SHOP_FINISH");
  const int index = call.params.Index("ItemIdx", std::min(visit.SellList.Count(), OfferSize()));
  PackManShopItemInfo& item = *visit.SellList[index];
  if (item.SoldOut) {
    call.reply.Set("Result", "KINGDOM_SHOP_SOLDOUT");
    return;
  }
  call.Require(item.CurrencyAmount >= 0, "SHOP_ITEM_NOT_FOR_SALE");
  if (item.CurrencyAmount > 0) Charge(call, item.CurrencyType, item.CurrencyAmount);
  item.SoldOut = true;
  call.reply.Set("Result", "OK");
  call.reply.Set("Rewards",
                 Grant(call, List<Ref<GeneralReward>>{New<GeneralReward>(item.ProductType, item.ProductValue)}));
}

// A new offer for diamonds, `PackmanMaxRefreshCnt` times a visit. "RefreshCount", when sent, is the count the game saw.
CLOUD_FUNCTION(RefreshPackManShop) {
  PackManShopInfo& visit = *call.user()->PackManShop;
  const ConstValue& rules = *MasterTable::Const();
  call.Require(IsHere(visit, call.now), "LABEL_KINGDOM_SHOP_FINISH");
  if (RefuseRefresh(call, visit.RefreshCount >= rules.PackmanMaxRefreshCnt, "MAX_PACKMAN_SHOP_REFRESH_COUNT")) return;
  Charge(call, "Cash", rules.PackmanRefreshPrice);
  visit.RefreshCount += 1;
  visit.SellList = DrawOffer(call, OfferSize());
}

// A new offer for a watched ad while the free-refresh event runs, as many times as the event allows. The game only
// says that the ad ran, so this count is all that holds it. "FreeRefreshCount", when sent, is the count the game saw.
CLOUD_FUNCTION(FreeRefreshPackManShop) {
  PackManShopInfo& visit = *call.user()->PackManShop;
  call.Require(IsHere(visit, call.now), "LABEL_KINGDOM_SHOP_FINISH");
  const Ref<EnchantEvent> event = FreeRefreshEvent(call);
  if (RefuseRefresh(call, !event, "TimeOutFreeRefreshEvent")) return;
  if (RefuseRefresh(call, visit.FreeRefreshCount >= event->Param2, "MAX_PACKMAN_SHOP_FREE_REFRESH_COUNT")) return;
  visit.FreeRefreshCount += 1;
  visit.SellList = DrawOffer(call, OfferSize());
}
