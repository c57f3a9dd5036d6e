/*
 * Fills the rows of the trade shop, counts down to the next drawing and carries purchases to the
 * server. Init fills the list and starts the timer; when the time has passed, the timer calls
 * Fetch, whose answer runs Init again. A row's buy button leads to the page's BuyItem, which
 * settles the price or the advert question before Buy sends the request. Buy then marks the item's
 * record sold and redraws that one row, as the page's UpdateUserInfo does not refill the list. A
 * row needs Apply before its own UpdateUserInfo, which reads the applied item and draws over parts
 * of it.
 */
#include "features/shop/trade_shop.h"

#include "core/server_clock.h"
#include "core/text_util.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/player/refusal_text.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "features/shop/charging_station.h"
#include "features/shop/pack_man_shop.h"
#include "features/shop/purchase_popups.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

const Color kSoldGrey{0.5f, 0.5f, 0.5f, 1};

// Goods without a price carry the currency name "None".
bool IsFree(const TradeShopItemInfo& item) { return item.CurrencyType == "None"; }

}  // namespace

// ---- a row ----

void UIListItemTradeShop::Apply(const Ref<TradeShopItemInfo>& item) {
  UIListItem::Apply(item);
  itemBox->SetBox(New<GeneralReward>(item->ProductType, item->ProductValue));
  priceIcon->SetSprite(item->CurrencyType);
  price->SetText(ToText(item->CurrencyAmount));
  const bool free = IsFree(*item);
  // One of three price marks is on at a time: freeNoti for a free good still to be taken,
  // priceFree for one already taken, and the price for the rest.
  priceFree->SetActive(free && item->SoldOut);
  freeNoti->SetActive(free && !item->SoldOut);
  price->SetActive(!free);
  buyBtn->SetInteractable(!item->SoldOut);
  soldOut->SetActive(item->SoldOut);
  for (const Handle<Widget>& widget : disableWhenSoldOut) {
    // The color is also put back for unsold goods, since a row can be applied more than once.
    widget->SetColor(item->SoldOut ? kSoldGrey : Color());
  }
}

void UIListItemTradeShop::UpdateUserInfo(const Ref<UserInfo>& player) {
  _userInfo = player;
  const bool doubled = IsFree(*data) && player->IsDoubleMember();
  if (freeDoubleMember) freeDoubleMember->SetActive(doubled);
  if (membershipIcon) membershipIcon->SetSprite(player->GetMembershipBonusIcon("button_icon_13"));
  // Goods with a name of their own show it; the others get caption and tooltip from their kind and
  // value.
  if (Util::IsNullOrEmptyOrNone(data->Name)) {
    UIListItemTradeShop::UpdateItem(data->ProductType, data->ProductValue, title, tooltip, player, origTooltip);
  } else {
    title->SetText(ClientUtil::GetLocalStr(data->Name));
  }
  // Shows a double member the multiplied amount in green: a value of 50 with a multiplier of 2
  // reads 100.
  if (doubled && itemBox->gemNum) {
    itemBox->gemNum->SetColor({0, 1, 0, 1});
    itemBox->gemNum->SetText(Format("{0}", data->ProductValue * MasterTable::Const()->ShopMultiplierByAd));
  }
}

void UIListItemTradeShop::SoldOut() {
  ShowSoldOut(buyBtn, soldOut, disableWhenSoldOut, data->ProductType, tooltip, origTooltip);
}

void UIListItemTradeShop::OnBuy() {
  // A row outside a trade page finds no parent page and does nothing.
  if (const auto page = GetInParents<ShopPage_Trade>()) page->BuyItem(Handle<UIListItemTradeShop>(this));
}

// ---- the page ----

void ShopPage_Trade::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  ShopPageBase::Init(player, screen);
  shopItemList->Apply(player->TradeShop->SellList);
  // Apply knows the item alone, so whatever depends on the player is drawn in this second pass.
  for (const auto& row : shopItemList->GetAllItems<UIListItemTradeShop>()) row->UpdateUserInfo(player);
  StartTimer();
}

void ShopPage_Trade::UpdateUserInfo(const Ref<UserInfo>& player) {
  ShopPageBase::UpdateUserInfo(player);
  StartTimer();
  UpdatedNoti();
}

void ShopPage_Trade::OnEnable() {
  ShopPageBase::OnEnable();
  StartTimer();
}

bool ShopPage_Trade::IsShowNoti(const Ref<UserInfo>& player) {
  return player && player->TradeShop && player->TradeShop->SellList.Any([](const Ref<TradeShopItemInfo>& item) {
    return IsFree(*item) && !item->SoldOut;
  });
}

void ShopPage_Trade::StartTimer() {
  if (!IsActiveInScene() || !user) return;
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

// The label shows the passed time for a second before the page asks for the new goods.
Routine ShopPage_Trade::UpdateTimer() {
  while (true) {
    const TimeSpan remaining = user->TradeShop->NextRefreshDate.ToServerTime() - Util::GetServerTime();
    timer->SetText(ClientUtil::GetRemainTimeStr(remaining));
    co_await Seconds(1);
    // Tests the time measured before the wait. With 0.4 seconds left the loop goes round again,
    // measures about -0.6, shows that for a second and then fetches.
    if (remaining < TimeSpan()) {
      if (listener) listener->Send(EPopupMsg::TradeShopRefreshed);
      // The routine ends here because Fetch starts a new one through Init when it succeeds.
      co_return Fetch();
    }
  }
}

void ShopPage_Trade::BuyItem(const Handle<UIListItemTradeShop>& row) {
  const Ref<TradeShopItemInfo> item = row->data;
  // Checked before any payment or advert. Stamina above the maximum counts as full too.
  if (item->ProductType == "Stamina" && user->CurStamina() >= user->CurMaxStamina()) {
    return ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("LABEL_SHOP_FULL_STAMINA"), listener);
  }
  if (IsFree(*item)) {
    // The popup may outlive the page, so its callbacks hold a handle and test it before they buy.
    const Handle<ShopPage_Trade> self(this);
    const Callback multiplied = [self, row] {
      if (self) self->Buy(row, true);
    };
    const Callback plain = [self, row] {
      if (self) self->Buy(row, false);
    };
    ClientUtil::LoadScene<ShopBuyAdSuggestPopup>(
        "ShopBuyAdSuggestPopup",
        [player = user, item, multiplied, plain](Handle<ShopBuyAdSuggestPopup> popup) {
          popup->Apply(player, item->CurrencyType, item->CurrencyAmount, item->ProductType, item->ProductValue,
                       multiplied, plain);
        },
        listener);
    // Free goods skip OnUsing, and the purchase goes on from whichever callback the popup runs.
    return;
  }
  if (!user->OnUsing(item->CurrencyType, item->CurrencyAmount, {.listener = listener.Lock()})) return;
  // Goods with a price are never multiplied.
  Buy(row, false);
}

void ShopPage_Trade::Buy(const Handle<UIListItemTradeShop>& row, bool multiplyReward) {
  listener->Send(EPopupMsg::WaitBoxOn);
  // Kept apart from the row, which may be gone when the answer comes; the record still has to be
  // marked sold.
  const Ref<TradeShopItemInfo> item = row->data;
  // The request names the good by the row's index and not by its product, so rows must keep the
  // order of the list they were filled from.
  user->CallCloudFunction("BuyTradeShopItem", {{"ItemIdx", row->idx}, {"MultiplyReward", multiplyReward}},
                          Bind([this, row, item](const CloudResult& result) {
                            listener->Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              return listener->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                            }
                            // Runs for a purchase and for the sold-out result below, since both
                            // arrive as a successful call. In either case the good can't be bought
                            // again.
                            item->SoldOut = true;
                            if (row) {
                              row->Apply(item);
                              row->UpdateUserInfo(user);
                            }
                            // Nothing was granted, so there is no reward popup to show.
                            if (result.reply.GetOr("Result").ToString() == "KINGDOM_SHOP_SOLDOUT") return;
                            const Callback refresh = Bind([this] { listener->Send(EPopupMsg::NewUserInfoReceived); });
                            StartRoutine(ClientUtil::ShowRewardPopup(
                                listener, result.reply.GetOr("Rewards", List<Value>()).AsList(), {}, {}, refresh));
                          }));
}

void ShopPage_Trade::Fetch() {
  listener->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("FetchTradeShop", {}, Bind([this](const CloudResult& result) {
                            listener->Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              return listener->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                            }
                            // Refills the rows from the player's trade shop and restarts the timer
                            // that ended when it called Fetch.
                            Init(user, listener);
                            listener->Send(EPopupMsg::NewUserInfoReceived);
                          }));
}

void ShopPage_Trade::OpenChargingStation(const std::string& targetType) {
  ClientUtil::LoadScene<ChargingStationPopup>(
      "ChargingStationPopup",
      [targetType, player = user](Handle<ChargingStationPopup> station) { station->Apply(targetType, player); },
      listener);
}
