#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class Grid;
class ItemBox;
class Label;
class LayoutContainer;
class Picture;
class Sprite;
class TextInput;
class TooltipBtn;
class Widget;
struct GeneralReward;
struct MasterIAPItem;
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
  Handle<Sprite> adIcon;  // [optional] the advert's mark, which only the scene places
  Ref<UserInfo> user;
  Callback afterShowAd;
  Callback noAdAct;

  void Apply(const Ref<UserInfo>& player, const std::string& currencyType, int currencyAmount,
             const std::string& productType, int productValue, Callback afterAd, Callback noAd);
  void ShowAd();  // the advert's button
  void NoAd();    // the plain button
};

// The question before a trade for game currency: what is bought, at what price, and how many more the shop sells. It
// buys nothing itself: the caller's actions say what each answer does.
class ShopBuyPopup : public ScenePopupController {
 public:
  Handle<ItemBox> itemBox;
  Handle<Label> product;
  Handle<Label> price;
  Handle<Label> sellCntDesc;
  Handle<TooltipBtn> tooltip;  // [optional]
  Callback yesAct;
  Callback noAct;

  // `currencyExtra` -1 names the currency by its type alone; `sellCnt` below 0 hides the count left.
  void Apply(const Ref<UserInfo>& player, const std::string& currencyType, int currencyAmount, int currencyExtra,
             const std::string& productType, int productValue, Callback yes, Callback no,
             const std::string& customTitle = {}, const std::string& customIcon = {}, bool showTooltip = false,
             const std::string& tooltipStr = {}, int sellCnt = -1);
  void OnYesClicked();
  void OnNoClicked();
};

// The question before a store purchase: the product, its store price and, for a package, its contents in as few even
// lines as the layout's line holds. Its yes goes to the caller, which asks the store.
class IapPopup : public ScenePopupController {
 public:
  Handle<Node> root;
  Handle<Widget> innerBox;
  Handle<Label> title;
  Handle<Label> price;
  Handle<Picture> shopItemImage;
  Handle<Grid> packageItemGrid;
  Handle<ItemBox> itemBoxTemplate;
  Handle<Label> levelUpPackDesc;
  Handle<Node> contractInfo;  // [optional] the notice that the law of some countries asks for
  Handle<Label> count;
  Handle<Label> countOnlyNum;
  Handle<Sprite> currencyIcon;
  Ref<UserInfo> user;  // [optional] whose event shop names the event token
  Callback yesAct;
  int oriInnerBoxHeight = 0;  // the layout's, remembered on first use
  int oriMaxPerLine = 0;

  void Init(bool useCoupon = false);
  void SetBasicInfo(const std::string& titleText, const std::string& priceText, Callback yes);
  void ApplyShopItem(const std::string& imgPath, const std::string& titleText, const std::string& priceText,
                     Callback yes, bool useCoupon = false);
  void ApplyPackage(const List<Ref<GeneralReward>>& rewards, const std::string& titleText, const std::string& priceText,
                    Callback yes);
  void ApplyLevelUpPack(const std::string& desc, const std::string& titleText, const std::string& priceText,
                        Callback yes);
  void SetCurrency(const std::string& type);
  void ApplyCouponBonus(int num, const std::string& mileageDesc);
  void SetDesc(const std::string& desc);
  void Yes();
  void OnClose();
  void ShowDetail();

  // The lines that `count` rewards take in lines of at most `maxPerLine`, and how many stand in each.
  static std::pair<int, int> PackageLines(int count, int maxPerLine);
  // Asks over `screen` before the store sells the item of `marketItemId`, at the price that the store is asked for: a
  // package lists what it holds. `yes` runs on the player's yes.
  static void Ask(const Handle<ScenePopupController>& screen, const Ref<UserInfo>& player,
                  const std::string& marketItemId, Callback yes);

 protected:
  void OnCreate() override;

 private:
  bool remembered_ = false;
  float rootY_ = 0;
};

// What a purchase brought, with the switch that says whether purchases are told to the player's friends: the switch
// is the device's and lasts.
class PurchaseCompletePopup : public ScenePopupController {
 public:
  static constexpr const char* kBragKey = "PURCHASE_BRAG";

  Handle<Label> mainTitle;
  Handle<ItemBox> item;  // the template of one reward
  Handle<Grid> grid;
  Handle<Sprite> check;  // the switch's tick
  bool brag = true;
  std::string prefKey = kBragKey;

  // `objResult`'s "Rewards" lists the rewards, each one entry of its kind and count.
  void Apply(const Dict& objResult, const std::string& title);
  void ToggleBrag();
  void Close() override;
  // Whether purchases are told: yes until the player says otherwise.
  static bool Brags();
};

// The offer to tell the friends of a purchase, each of whom may take a gift from the post. The purchase itself is told
// by the server as it is bought; the offer's own telling asks nothing.
class PurchaseBragPopup : public ScenePopupController {
 public:
  std::string request = "AddSocialAction_Gift";
  Handle<Label> desc;
  Callback onClose;

  // `giftType` "Cash" is a purchase paid in diamonds; any other says so in its own words.
  void Apply(const std::string& giftType, Callback closed = {});
  void Brag() {}
  void No();
  void Close() override;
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
