#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class Label;
class Picture;
class Sprite;
struct CloudResult;
struct MasterIAPItemEx;
struct MasterUISkinSet;
struct UserInfo;

// "[00FF00]95[-]": green while a discount applies.
std::string PriceText(int amount, float discount);
// The number in a store's price text ("$1,000.00" is 1000); 0 when there is none.
double ReadStorePrice(const std::string& text);

// Offers a skin and its card back together to a player who asked for one of them.
class UISkinSetPopup : public ScenePopupController {
 public:
  Handle<Picture> skin;
  Handle<Picture> cardBack;
  Handle<Button> setBuyBtn;
  Handle<Button> setBuyBtn_IAP;
  Handle<Button> buyBtn;
  Handle<Button> buyBtn_IAP;
  Handle<Label> setPrice;
  Handle<Label> setPrice_IAP;
  Handle<Label> price;
  Handle<Label> price_IAP;
  Handle<Label> oriPrice;  // of the two bought one by one
  Handle<Label> oriPrice_IAP;
  Handle<Label> buyDesc;
  Handle<Label> skinDiscount;
  Handle<Label> cardBackDiscount;
  Handle<Sprite> setPriceIcon;
  Handle<Sprite> priceIcon;

  // `item` is the skin or the card back that the player asked for, and `buyItem` buys that alone.
  void Init(const Ref<UserInfo>& player, const Ref<MasterUISkinSet>& set, const Ref<MasterIAPItemEx>& item,
            Callback buyItem, Callback preview, Callback cancelPreview);
  void Buy();
  void BuySet();
  void Preview() { onPreview(); }

  void ReqClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnDestroy() override { onBuy = onPreview = onCancelPreview = nullptr; }

 private:
  void Refresh();
  void SetBtn(const MasterIAPItemEx& item, const Handle<Button>& btn, const Handle<Button>& btn_IAP,
              const Handle<Label>& priceText, const Handle<Label>& priceText_IAP, const Handle<Sprite>& icon,
              float discountRatio);
  void AskStorePrice(const MasterIAPItemEx& item, CallbackObject<std::string> answer);
  void ShowStoreSum();
  void PurchaseSet();
  void OnSetBought(const CloudResult& result);

  Ref<UserInfo> user;
  Callback onBuy;
  Callback onPreview;
  Callback onCancelPreview;
  Ref<MasterUISkinSet> setInfo;
  Ref<MasterIAPItemEx> info;
  std::optional<std::string> otherStorePrice_;
};
