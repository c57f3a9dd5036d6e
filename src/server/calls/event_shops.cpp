/*
 * Keeps the player's event shop in step with the one that runs in the master data. KeepEventShop
 * empties the shop when none runs, opens a new one when the id differs, and otherwise redraws the
 * goods once the next refresh date is reached. Goods are drawn by weight from the service's rows,
 * and the turns are counted from the server day's midnight, not from the player's last visit.
 */
#include "server/calls/event_shops.h"

#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/shop_goods.h"
#include "server/calls/weighted_draw.h"
#include "server/game_service.h"

namespace {

Ref<MasterEventShop> RunningShop(DateTime now) {
  return MasterTable::Instance().MasterEventShop.Find([now](const Ref<MasterEventShop>& shop) {
    return shop && shop->Enabled && shop->BeginDate.ToServerTime() <= now && now < shop->EndDate.ToServerTime();
  });
}

// The next of the day's even turns after `now`, never past the shop's end.
DateTime NextTurn(DateTime now, DateTime end) {
  const int perDay = MasterTable::Const()->EventShopRefreshPerDay;
  // Without turns the next date is the shop's end; returning here also keeps the division below
  // from a zero.
  if (perDay <= 0) return end;
  const double turnMinutes = 24.0 * 60 / perDay;
  // With 4 turns a day each lasts 360 minutes. At 13:00, 780 minutes into the day, 2 have passed,
  // so the next is at 3 * 360 = 1080 minutes, or 18:00.
  const int passed = static_cast<int>((now - now.Date()).TotalMinutes() / turnMinutes);
  const DateTime next = now.Date().AddMinutes((passed + 1) * turnMinutes);
  return next < end ? next : end;
}

List<Ref<EventShopItemInfo>> DrawGoods(const CloudCall& call, const MasterEventShop& shop) {
  List<Ref<MasterPackManShopItem>> goods;
  for (const int id : shop.KingdomShopItemIDs) {
    const Ref<MasterPackManShopItem> row = FindByID(call.service.goods.KingdomShop, id);
    // DrawIndex gets weights above zero only, and a row without a product is never offered.
    if (row && row->Enabled && row->Weight > 0 && row->Product) goods.Add(row);
  }
  List<Ref<EventShopItemInfo>> offer;
  while (offer.Count() < MasterTable::Const()->EventShopSellCnt && !goods.Empty()) {
    const int pick = DrawIndex(goods.Select([](const Ref<MasterPackManShopItem>& row) { return double(row->Weight); }));
    offer.Add(ShopGoodOf<EventShopItemInfo>(*goods[pick]));
    // A drawn entry leaves the pool and the remaining weights share the next draw. When the pool
    // runs out first, the offer is shorter than EventShopSellCnt.
    goods.RemoveAt(pick);
  }
  return offer;
}

void Open(CloudCall& call, const MasterEventShop& master) {
  const auto shop = New<EventShopInfo>();
  shop->MasterEventShopID = master.ID;
  shop->BeginDate = master.BeginDate;
  shop->EndDate = master.EndDate;
  shop->AutoRefreshPerDay = MasterTable::Const()->EventShopRefreshPerDay;
  shop->Refreshable = shop->AutoRefreshPerDay > 0;
  shop->RefreshPriceET = MasterTable::Const()->EventShopRefreshPrice;
  shop->SellList = DrawGoods(call, master);
  shop->NextRefreshDate = ServerDateTime::FromServerTime(NextTurn(call.now, master.EndDate.ToServerTime()));
  // Replaces the old shop as a whole, so its goods and its refresh count do not carry over.
  call.user()->CurEventShop = shop;
}

}  // namespace

void KeepEventShop(CloudCall& call) {
  UserInfo& user = *call.user();
  const Ref<MasterEventShop> running = RunningShop(call.now);
  if (!running) {
    // A shop that is already empty, with an id below zero, stays as it is, so repeated calls
    // change nothing.
    if (!user.CurEventShop || user.CurEventShop->MasterEventShopID >= 0) user.CurEventShop = New<EventShopInfo>();
    return;
  }
  if (!user.CurEventShop || user.CurEventShop->MasterEventShopID != running->ID) return Open(call, *running);
  EventShopInfo& shop = *user.CurEventShop;
  if (!shop.Refreshable || call.now < shop.NextRefreshDate.ToServerTime()) return;
  // Turns missed while the player was away bring one redraw, because the next date is reckoned
  // from now and not from the old date.
  RedrawEventShop(call);
  shop.NextRefreshDate = ServerDateTime::FromServerTime(NextTurn(call.now, running->EndDate.ToServerTime()));
}

void RedrawEventShop(CloudCall& call) {
  // The player must have a shop before this is called. It is changed in place, so the reference
  // that KeepEventShop holds stays good; a shop whose master row is not found keeps its goods and
  // its count.
  EventShopInfo& shop = *call.user()->CurEventShop;
  const Ref<MasterEventShop> master = shop.GetMasterEventShop();
  if (!master) return;
  shop.SellList = DrawGoods(call, *master);
  shop.TotalRefreshCount += 1;
}
