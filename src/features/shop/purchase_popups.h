#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class ItemBox;
class Label;
class LayoutContainer;
class Sprite;
class TextInput;
struct GeneralReward;
struct UserInfo;

// Every enabled, summonable hero of the top tier is owned already: a legend ticket would only bring a copy, which the
// shops and the mail box warn of.
bool OwnsEveryLegend(const UserInfo& user);

// How many of an item to buy, at most 99 and no more than the caller allows. It buys nothing itself: the count goes
// to the caller's action.
class ReqBuyItemPopup : public ScenePopupController {
 public:
  static constexpr int kLargestCount = 99;

  Handle<Label> title;
  Handle<TextInput> amountInput;
  Handle<ItemBox> reward;
  Handle<Sprite> currencyIcon;
  Handle<Label> price;
  Handle<LayoutContainer> priceTable;
  Handle<Button> buyBtn;
  int reqAmount = 1;
  Ref<UserInfo> user;
  Ref<GeneralReward> rewardData;
  std::string CurrencyType;
  int CurrencyValue = 0;
  int buyLimit = 0;

  void Init(const Ref<UserInfo>& player, const Ref<GeneralReward>& unit, const std::string& currency, int unitPrice,
            int purchaseMax, std::function<void(int)> onBuyFunc);
  void SetTitle(const std::string& text);
  void UpdateUI();
  void InputValueChanged(const std::string& text);
  void Plus();
  void Minus();
  void Max();
  void Min();
  void ReqBuy();

 private:
  void Show(int amount);

  std::function<void(int)> onBuy;
};

// The offer of a free good plain, or multiplied after an advert: a player of two memberships gets the multiple at once.
// The caller's two actions say what each choice buys.
class ShopBuyAdSuggestPopup : public ScenePopupController {
 public:
  Handle<Label> desc;
  Handle<ItemBox> defaultReward;
  Handle<ItemBox> AdReward;
  Ref<UserInfo> user;
  Callback afterShowAd;
  Callback noAdAct;

  void Apply(const Ref<UserInfo>& player, const std::string& currencyType, int currencyAmount,
             const std::string& productType, int productValue, Callback afterAd, Callback noAd);
  void ShowAd();  // the advert's button
  void NoAd();    // the plain button
};

// After the reward of a high rank is claimed: the offer to tell the player's friends, who may each take a gift from the
// post. The server decides which rank is told.
class HighRankBragPopup : public ScenePopupController {
 public:
  Handle<Node> first;  // the medals of the first three places
  Handle<Node> second;
  Handle<Node> third;
  Handle<Label> other;  // the rank of any other place
  Ref<UserInfo> user;
  Callback onClose;

  void Apply(const Ref<UserInfo>& player, int rank, Callback closed = {});
  void Brag();
  void No();
  void Close() override;
};
