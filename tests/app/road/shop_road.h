#pragma once

// What the shop's roads share: a rich player, and the ways a purchase is asked about, answered and shown.

#include "app/hub/main_menu.h"
#include "app/road/mode_road.h"
#include "battle/view/results/reward_popup.h"
#include "data/player/shop_records.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/noti_popup_view.h"

// The shipped shop: the daily gift (free, once a day), stamina for 3,000 gold (twice), 8,000 gold for 25 diamonds
// (three times) and a mystery box for 4,000 gold (twice); the weekly store pack; stamina refills for diamonds; the
// merchant's goods.
inline constexpr int kGold = 123'456'789;
inline constexpr int kCash = 2'345;
inline constexpr int kMileage = 75;

class ShopRoad : public ModeRoad {
 protected:
  void Shot(const std::string& name) override { ModeRoad::Shot("shop-" + name); }

  static std::string ToastText() {
    const Handle<NotiPopupView> toast = MainMenu::Instance->toast;
    return toast && toast->IsActive() && toast->label ? toast->label->GetText() : std::string();
  }

  // Takes what a purchase shows: the reward pop-up's items, or a hero turned over and kept (the merchant may sell one).
  void TakeRewards() {
    driver->WaitUntil([] { return bool(Scenes::Find<RewardPopUp>()); }, "the rewards");
    ReadOn([] { return !Scenes::Find<RewardPopUp>(); });
  }

  // A good is bought at the tap, for game currency or free, and its rewards are taken.
  void Buy(const std::string& box) {
    Tap(box + "/buy");
    TakeRewards();
  }

  // Over the shop the hub's top bar shows the summon stars and friend points that the shop's trades take, as the
  // player holds them now, with nothing of the shop over them.
  // The shop from the hub, on one of its pages.
  void OpenShopAt(const std::string& tab) {
    Tap("shop");
    driver->WaitFor("ShopMenu/Offers");
    driver->WaitFor("ShopMenu/" + tab);
    Tap(tab);
  }

  // The shop's stamina station, from the hub: the shop's charging page and the stamina's charge.
  void OpenTheStaminaStation() {
    OpenShopAt("ChargingStation");
    Tap("chargeStamina");
    driver->WaitFor("ChargingStationPopup/staminaAdChargeBtn/adCharge");
    driver->Wait(0.5f);
  }

  // A store product of the shop goes to the store, which says that it cannot be reached.
  void AskTheStore(const std::string& shot = {}) {
    driver->WaitFor("PopupBox/ok");
    driver->Wait(0.3f);
    if (!shot.empty()) Shot(shot);
    Tap("PopupBox/ok");
  }

  // The road of the offers, step by step, and what the steps leave for the later ones.
  void StartsRichAndOutOfStamina();
  void RefillsTheStaminaThatTheLabAsksFor();
  void ClaimsTheDailyGift();
  void BuysStaminaForGoldAndGoldForDiamonds();
  void OpensTheMysteryBox();
  void IsRefusedAGoodSoldOutElsewhere();
  void AsksTheStoreForTheWeeklyPack();
  void ChargesTwoPouchesOfGold();
  void AsksTheStoreForDiamondsAndReadsThePolicy();
  void BuysTwoGemBundlesWithSummonStars();
  void BuysTheMerchantsNewOffer();
  void FindsThePurchasesAfterARestart();
  int offerCash = 0;  // the diamonds after the first daily purchase for them
  int boxCash = 0;    // what the mystery box paid in diamonds
  Ref<PackManShopItemInfo> merchantGood;
  int merchantPick = -1;
  int merchantVisit = 0;
};
