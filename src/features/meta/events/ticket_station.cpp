/*
 * Sells an event's dungeon tickets and gives out the day's free one. The station draws one
 * free-ticket button and a fixed row of offers, each filled from the event and the player's record
 * of it. An offer's button hands its shop item up to the station, which checks the cost, asks
 * first if it is in diamonds, and calls the server. The free ticket comes after an advert, or at
 * once for a double member. Both ways end in the same reward pop-up, and the station draws itself
 * again when it hears that the player has changed.
 */
#include "features/meta/events/ticket_station.h"

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/const_value.h"
#include "data/master/dungeon_event_rules.h"
#include "data/master/general_reward.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/player/mode_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/meta/full_screen_notice.h"
#include "features/shop/shop_box.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"

namespace {

constexpr const char* kAdType = "ChargeDungeonEventTicketByAd";

// Each event has its own ticket picture: event 7 uses "DungeonEventTicket7".
std::string TicketSprite(int eventID) { return Format("DungeonEventTicket{0}", eventID); }

}  // namespace

// ---- An offer ----

void DungeonEventTicketChargingStationItem::Init(const Ref<UserInfo>& user, const Ref<MasterDungeonEvent>& event,
                                                 const Ref<MasterEventDungeonTicketShop>& offer) {
  // The three fields are set first, as UpdatePrice reads them at the end.
  userInfo = user;
  curEventDungeon = event;
  shopItem = offer;
  productName->SetText(offer->GetName());
  // An offer without a reward shows 0.
  productValue->SetText(std::to_string(offer->Reward ? offer->Reward->RewardValue : 0));
  productIcon->SetSprite(offer->Img);
  UpdatePrice();
}

void DungeonEventTicketChargingStationItem::UpdatePrice() {
  // The player's record of the event is fetched anew, since the price depends on it and on the
  // server's time.
  dungeonEventInfo = curEventDungeon->GetEventInfo(userInfo);
  // The currency's name doubles as the name of its sprite.
  priceIcon->SetSprite(shopItem->CurrencyType);
  priceIcon->SetActive(true);
  price->SetText(std::to_string(DungeonEventRules::TicketPrice(*shopItem, dungeonEventInfo, Util::GetServerTime())));
  // Laid out again after the new text is set, so that the icon and number fit the price's new
  // width.
  if (priceGrid) priceGrid->Reposition();
}

void DungeonEventTicketChargingStationItem::Purchase() {
  // `mom` wins when it is set; otherwise the nearest station above the row is used, and without
  // either the press does nothing.
  const Handle<DungeonEventTicketChargingStationPopup> station =
      mom ? mom : GetInParents<DungeonEventTicketChargingStationPopup>();
  if (station) station->Purchase(shopItem);
}

// ---- The free tickets ----

void DungeonEventTicketAdChargeBtn::Init(const Ref<UserInfo>& user, const Ref<MasterDungeonEvent>& event) {
  userInfo = user;
  dungeonEventInfo = event->GetEventInfo(user);
  productValue->SetText(std::to_string(MasterTable::Const()->DungeonEventTicketAmountChargeByAd));
  productIcon->SetSprite(TicketSprite(event->ID));
  icon->SetSprite(user->GetMembershipBonusIcon("button_icon_8", "button_icon_13"));
  ShowState();
  // Read after ShowState, which decides `disabled`: the badge shows only while the free ticket can
  // still be taken.
  newNoti->SetActive(!disabled->IsActive());
}

void DungeonEventTicketAdChargeBtn::ShowState() {
  disabled->SetActive(DungeonEventRules::TookFreeTicketToday(dungeonEventInfo, Util::GetServerTime()));
  // The countdown starts only when the cover is really on show. If the button is set up while
  // hidden, OnEnable comes back here and starts it then. Restarting by name keeps repeated calls
  // from piling up timers.
  if (disabled->IsActiveInScene()) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

void DungeonEventTicketAdChargeBtn::OnEnable() {
  // The button can be enabled before Init has given it a player, and there is nothing to show
  // until then.
  if (userInfo) ShowState();
}

Routine DungeonEventTicketAdChargeBtn::UpdateTimer() {
  // Midnight is fixed once, at the start: begun at 22:30 server time, the label counts down from
  // an hour and a half and the loop ends at 00:00.
  const DateTime nextDay = Util::GetServerTime().Date().AddDays(1);
  while (nextDay > Util::GetServerTime()) {
    timer->SetText(FormatLocal("LABEL_CHARG_TIMER_GET", ClientUtil::GetRemainTimeStr(nextDay - Util::GetServerTime())));
    co_await RealSeconds(1);
  }
}

// ---- The station ----

void DungeonEventTicketChargingStationPopup::Init(const Ref<UserInfo>& user, const Ref<MasterDungeonEvent>& event) {
  userInfo = user;
  curEventDungeon = event;
  ticketIcon->SetSprite(TicketSprite(event->ID));
  ticketTooltip->SetText(GetLocalStr(Format("TOOLTIP_DUNGEONEVENTTICKET{0}", event->ID)));
  shopDesc->SetText(GetLocalStr(Format("Shop_Package_Suggest_Desc{0}", event->ID)));
  UpdateUI();
}

void DungeonEventTicketChargingStationPopup::UpdateUI() {
  // Kept for ReqAdTicket and Purchase, which judge the free ticket and the price by this record,
  // so it has to be refreshed whenever the player changes.
  eventInfo = curEventDungeon->GetEventInfo(userInfo);
  adBtn->Init(userInfo, curEventDungeon);
  // An offer belongs to the event when its `DungeonID` equals the event's ID.
  const List<Ref<MasterEventDungeonTicketShop>> offers = MasterTable::Instance().MasterEventDungeonTicketShop.Where(
      [&](const auto& offer) { return offer && offer->DungeonID == curEventDungeon->ID; });
  for (int i = 0; i < chargeItems.Count(); ++i) {
    // The row has a fixed number of slots: with 4 slots and 3 offers the fourth is hidden, while
    // offers beyond the last slot are not shown.
    chargeItems[i]->SetActive(i < offers.Count());
    if (i < offers.Count()) chargeItems[i]->Init(userInfo, curEventDungeon, offers[i]);
  }
}

void DungeonEventTicketChargingStationPopup::ReqAdTicket() {
  // Checked again at the press, as the button may have been drawn earlier; a ticket already taken
  // only redraws the station.
  if (DungeonEventRules::TookFreeTicketToday(eventInfo, Util::GetServerTime())) return UpdateUI();
  if (userInfo->IsDoubleMember()) {
    ReqAdTicket_2();
    // The notice comes from no screen: the hub only counts the account's age before it shows it.
    if (father) father->OnMessage(nullptr, EPopupMsg::ShowAdRemovedToast, {kAdType});
    return;
  }
  // The station may be destroyed or closed while the advert runs, so both callbacks test the
  // handle and `sceneClosed`. The first claims the ticket, the second says that there is no advert
  // to show.
  const Handle<DungeonEventTicketChargingStationPopup> self = this;
  AdManager::Instance().ShowAd(
      kAdType,
      [self] {
        if (self && !self->sceneClosed) self->ReqAdTicket_2();
      },
      [self] {
        if (self && !self->sceneClosed) ClientUtil::ShowPopupBox(GetLocalStr("NO_MORE_ADS"), self);
      });
}

void DungeonEventTicketChargingStationPopup::ShowRewards(const CloudResult& result) {
  // A reply without rewards counts as an empty list.
  const List<Value> rewards = result.reply.GetOr("Rewards", List<Value>()).AsList();
  const Handle<DungeonEventTicketChargingStationPopup> self = this;
  StartRoutine(ClientUtil::ShowRewardPopup(this, rewards, {}, {}, [self] {
    // Tells the screens of the new player data from the reward pop-up's callback rather than as
    // soon as the reply comes.
    if (self) self->Send(EPopupMsg::NewUserInfoReceived, {});
  }));
}

void DungeonEventTicketChargingStationPopup::ReqAdTicket_2() {
  Send(EPopupMsg::WaitBoxOn, {});
  const Handle<DungeonEventTicketChargingStationPopup> self = this;
  userInfo->CallCloudFunction("ChargeDungeonEventTicketByAd", {{"EventID", curEventDungeon->ID}},
                              [self](const CloudResult& result) {
                                if (!self) return;
                                // The wait box goes before the result is looked at, so success and
                                // refusal both lift it.
                                self->Send(EPopupMsg::WaitBoxOff, {});
                                if (result.Succeeded()) return self->ShowRewards(result);
                                // On a refusal the button and prices are drawn again from the
                                // player's record before the reason is shown.
                                self->UpdateUI();
                                self->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                              });
}

void DungeonEventTicketChargingStationPopup::Purchase(const Ref<MasterEventDungeonTicketShop>& offer) {
  const int price = DungeonEventRules::TicketPrice(*offer, eventInfo, Util::GetServerTime());
  // A false result ends the purchase before any question or request.
  if (!userInfo->OnUsing(offer->CurrencyType, price,
                         {.listener = Ref<Object>(Handle<DungeonEventTicketChargingStationPopup>(this).Lock())})) {
    return;
  }
  // Only diamonds are asked about first; other currencies are spent at once.
  if (offer->CurrencyType != "Cash") return PurchaseItem(offer);
  const Handle<DungeonEventTicketChargingStationPopup> self = this;
  ClientUtil::ShowYesNoPopupBox(FormatLocal("ASK_PURCHSE_ITEM_BY_CASH", price,
                                            offer->Reward ? ClientUtil::GetRewardName(offer->Reward, true) : ""),
                                this, [self, offer] {
                                  // The answer can come after the station has closed, and then
                                  // buys nothing.
                                  if (self && !self->sceneClosed) self->PurchaseItem(offer);
                                });
}

void DungeonEventTicketChargingStationPopup::PurchaseItem(const Ref<MasterEventDungeonTicketShop>& offer) {
  Send(EPopupMsg::WaitBoxOn, {});
  const Handle<DungeonEventTicketChargingStationPopup> self = this;
  // Only the offer's ID is sent, not the price shown.
  userInfo->CallCloudFunction("ChargeDungeonEventTicket", {{"ShopItemID", offer->ID}},
                              [self](const CloudResult& result) {
                                if (!self) return;
                                self->Send(EPopupMsg::WaitBoxOff, {});
                                if (result.Succeeded()) return self->ShowRewards(result);
                                self->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                              });
}

void DungeonEventTicketChargingStationPopup::GoToShop() {
  FullScreenNotice::OnLink({"GoToShop", kTimeLimitPackagesLink}, userInfo, this);
}

void DungeonEventTicketChargingStationPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg,
                                                       const List<Value>& param) {
  // Redraws on any change of the player, even while hidden beneath the shop, so tickets and prices
  // are current when the station returns.
  if (msg == EPopupMsg::UserInfoUpdated) UpdateUI();
  // The shop opened from here stands alone: the station waits hidden beneath it, unless it is closing itself.
  if (sender && sender->GetName() == "ShopMenu") {
    if (msg == EPopupMsg::Opened) SetActive(false);
    if (msg == EPopupMsg::Closed && !sceneClosed) SetActive(true);
  }
  // The base class gets every message too, after the station's own handling.
  ScenePopupController::OnMessage(sender, msg, param);
}
