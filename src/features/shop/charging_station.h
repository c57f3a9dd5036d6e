#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class ChargingStationPopup;
class Label;
class LayoutContainer;
class Picture;
class Slider;
class Sprite;
struct EnchantEvent;
struct MasterChargeProduct;
struct UserInfo;

// One product of a charging station: what it gives and for what, less a running discount of its kind. A stamina
// refill costs what the missing stamina costs.
class ChargingStationItem : public Component {
 public:
  Handle<Label> price;
  Handle<Label> productValue;
  Handle<Label> title;
  Handle<Label> disableDesc;
  Handle<Label> eventPrice;
  Handle<Label> eventRatio;
  Handle<Label> desc;  // [optional]
  Handle<Sprite> productIcon;
  Handle<Sprite> currencyIcon;
  Handle<Node> disableBuying;  // [optional]
  Handle<LayoutContainer> priceTable;
  Handle<Node> eventRoot;
  Handle<Node> saleArrow;
  Handle<Button> chargeButton;  // [optional]
  Ref<MasterChargeProduct> mcp;
  Handle<ChargingStationPopup> csp;  // [optional] given by Apply
  Ref<UserInfo> user;
  Ref<EnchantEvent> eventInfo;

  virtual void Apply(const Ref<MasterChargeProduct>& product, const Handle<ChargingStationPopup>& station,
                     const Ref<UserInfo>& player, const Ref<EnchantEvent>& event);
  void OnChargeClicked();
  void Charge();
  void MultiCharge(int count);

 protected:
  void RequestCharge(int count, bool overStation);

 private:
  int RealPrice() const;
  std::string ProductLabel() const;
};

// The skip tickets' row: a count picked with a slider or the plus, minus, least and most buttons, up to what the
// product's limit leaves until its cool-down ends, bought in one call without a question.
class ChargingStationItem_Gauge : public ChargingStationItem {
 public:
  Handle<ScenePopupController> father;  // [optional] the screen of the shortage box; the station unless set
  Handle<Slider> purchaseSlider;
  Handle<Button> purchaseBtn;
  Handle<Label> resetTimer;
  int curPurchaseCnt = 1;
  int buyLimit = 0;

  void Apply(const Ref<MasterChargeProduct>& product, const Handle<ChargingStationPopup>& station,
             const Ref<UserInfo>& player, const Ref<EnchantEvent>& event) override;
  void UpdateUI();
  void Plus();
  void Minus();
  void Max();
  void Min();
  void OnSliderValueChanged();
  void Charge();  // the purchase button

 protected:
  void OnEnable() override;

 private:
  bool SaleIsOpen() const;
  int Total() const;  // of the chosen count, less the running sale
  Routine UpdateResetTimer();
};

// The stamina station's button that recharges for a watched ad, as often a day as the rules allow.
class StaminaAdChargeBtn : public Component {
 public:
  Handle<Sprite> icon;
  Handle<Label> count;
  Handle<Label> value;
  Handle<Label> timer;
  Handle<Node> runoutAdRechargeRoot;

  void Apply(const Ref<UserInfo>& player);

 private:
  Routine UpdateTimer();
};

// The screen on which a currency buys a resource: the stamina station ("StaminaChargingStation") and the station of
// any other kind ("ChargingStationPopup"). Whoever opens it calls Apply with the kind and the player.
class ChargingStationPopup : public ScenePopupController {
 public:
  enum class ChargingType {
    Stamina = 0,
    Gold = 1,
    FireGem = 2,
    WaterGem = 3,
    EarthGem = 4,
    SuperGem = 5,
    CardExp = 6,
    SkipTicket = 7,
    EquipEnchantScroll0 = 8,
    EquipEnchantScroll1 = 9,
    EquipEnchantScroll2 = 10,
    EquipEnchantScroll3 = 11,
    EquipEnchantScroll4 = 12,
    EquipEnchantScroll5 = 13,
  };

  Handle<Node> btnChargeRoot;                   // [optional]
  Handle<Node> gaugeChargeRoot;                 // [optional]
  Handle<ChargingStationItem_Gauge> gaugeItem;  // [optional] shown for skip tickets
  List<Handle<ChargingStationItem>> itemList;
  Handle<Picture> productDescIcon;  // [optional]
  Handle<Label> title;
  Handle<Label> productTooltip;
  Handle<StaminaAdChargeBtn> staminaAdChargeBtn;
  Ref<UserInfo> userInfo;
  ChargingType currType = ChargingType::Stamina;
  Ref<EnchantEvent> eventInfo;

  void Apply(const std::string& kind, const Ref<UserInfo>& player);
  void ApplyType(ChargingType kind, const Ref<UserInfo>& player);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void ReqAdStamina();
  void ReqAdStamina_();
  // The stamina station's link to the news, where friends send stamina: the hub closes what stands above the home
  // and opens the social menu.
  void GoToSocialMenu();
};
