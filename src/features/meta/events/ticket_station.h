#pragma once

#include "data/player/player_host.h"
#include "ui/framework/scene_popup_controller.h"

class Label;
class LayoutContainer;
class Sprite;
class DungeonEventTicketChargingStationPopup;
struct DungeonEventInfo;
struct MasterDungeonEvent;
struct MasterEventDungeonTicketShop;
struct UserInfo;

// An offer of tickets for a currency, at the day's price.
class DungeonEventTicketChargingStationItem : public Component {
 public:
  Handle<DungeonEventTicketChargingStationPopup> mom;  // [optional] the station around it unless set
  Handle<Sprite> productIcon;
  Handle<Sprite> priceIcon;
  Handle<Label> productName;
  Handle<Label> productValue;
  Handle<Label> price;
  Handle<LayoutContainer> priceGrid;  // [optional]
  Ref<UserInfo> userInfo;
  Ref<DungeonEventInfo> dungeonEventInfo;
  Ref<MasterDungeonEvent> curEventDungeon;
  Ref<MasterEventDungeonTicketShop> shopItem;

  void Init(const Ref<UserInfo>& user, const Ref<MasterDungeonEvent>& event,
            const Ref<MasterEventDungeonTicketShop>& offer);
  void UpdatePrice();
  void Purchase();
};

// The day's free tickets after an advert, which a member of two memberships takes without one.
class DungeonEventTicketAdChargeBtn : public Component {
 public:
  Handle<Sprite> icon;
  Handle<Sprite> productIcon;
  Handle<Label> productValue;
  Handle<Label> timer;
  Handle<Node> disabled;
  Handle<Node> newNoti;
  Ref<UserInfo> userInfo;
  Ref<DungeonEventInfo> dungeonEventInfo;

  void Init(const Ref<UserInfo>& user, const Ref<MasterDungeonEvent>& event);

 protected:
  void OnEnable() override;

 private:
  void ShowState();
  Routine UpdateTimer();
};

// "DungeonEventTicketChargingStationPopup": the tickets of an event, free once a day or for a currency.
class DungeonEventTicketChargingStationPopup : public ScenePopupController {
 public:
  Handle<Sprite> ticketIcon;
  Handle<Label> ticketTooltip;
  Handle<Label> shopDesc;
  Handle<DungeonEventTicketAdChargeBtn> adBtn;
  List<Handle<DungeonEventTicketChargingStationItem>> chargeItems;
  Ref<UserInfo> userInfo;
  Ref<DungeonEventInfo> eventInfo;
  Ref<MasterDungeonEvent> curEventDungeon;

  void Init(const Ref<UserInfo>& user, const Ref<MasterDungeonEvent>& event);
  void UpdateUI();
  void ReqAdTicket();
  void ReqAdTicket_2();
  void Purchase(const Ref<MasterEventDungeonTicketShop>& offer);
  void PurchaseItem(const Ref<MasterEventDungeonTicketShop>& offer);
  void GoToShop();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  bool CoveredBy(const std::string& sceneName) override { return sceneName == "ShopMenu"; }

 private:
  void ShowRewards(const CloudResult& result);
};
