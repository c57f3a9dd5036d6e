#pragma once

#include "features/shop/shop_pages.h"
#include "platform/widgets/input.h"
#include "ui/framework/lists/ui_list.h"

class ItemBox;
class Label;
class ProgressBar;
class ScrollView;
class Sprite;
class TooltipBtn;
class Widget;
struct CardInfo;
struct GeneralReward;
struct MasterTokenShop;
struct MasterTokenShopProduct;
struct MasterTokenShopSlot;
struct TokenShopInfo;
struct TokenShopSlotInfo;

class ShopPage_ContentToken;

// One slot of a content token shop: the product the server drew, its price in the shop's token and whether it can be
// bought now. The state is worked out when the page fills its list, not as the player's tokens change.
class UIListItemTokenShopSlot : public UIListItem<Ref<TokenShopSlotInfo>>, public PointerListener {
 public:
  enum class TokenShopSlotState { Soldout, NotEnoughToken, LimitTokenUsage, NotEnoughLevel, Buyable, None };

  Handle<Sprite> currencyType;
  Handle<Widget> bg;  // [optional]
  Handle<Label> title;
  Handle<Label> price;
  Handle<Label> reqLevelLabel;
  Handle<Label> cardNameLabel;  // [optional]
  Handle<ItemBox> itemBox;
  Handle<Node> soldOutBlocker;
  Handle<Node> reqLevelBlocker;
  Handle<TooltipBtn> tooltip;
  Handle<Node> cardDetailBtn;                   // [optional]
  Handle<ShopPage_ContentToken> tokenShopPage;  // [optional] given by the page to its row template
  Ref<TokenShopInfo> shopInfo;
  Ref<MasterTokenShop> masterShop;
  Ref<MasterTokenShopSlot> masterSlot;
  Ref<MasterTokenShopProduct> masterProduct;
  Ref<GeneralReward> showTargetReward;
  TokenShopSlotState slotState = TokenShopSlotState::None;
  Ref<CardInfo> cashedCardInfo;

  using UIListItem::Apply;
  void Apply(const Ref<TokenShopSlotInfo>& slot) override;
  void SetItemBox();
  void SetBoxState(TokenShopSlotState state);
  void ShowCardDetail();
  Ref<CardInfo> GetCardInfo();
  void BuyItem();
  void OnPress(bool down) override;
  void OnDrag(Vec2 delta) override;

 private:
  void Send(EPopupMsg msg, const List<Value>& param = {});
  bool IsCardProduct() const;
};

// The page of one content token shop: its level and experience, the tokens it may still take this cycle, the time to
// the next drawing of its slots, an early drawing for a price, and a cover while its content is closed.
class ShopPage_ContentToken : public ShopPageBase {
 public:
  Handle<UIList> shopItemUIList;
  Handle<Sprite> tokenTypeForLimit;
  Handle<Sprite> resetCurrencyType;
  Handle<Label> shopLevel;
  Handle<Label> nextResetTimer;
  Handle<Label> expGaugeLabel;
  Handle<Label> tokenLimitLabel;
  Handle<Label> resetValue;
  Handle<Label> lockDesc;
  Handle<ProgressBar> expGauge;
  Handle<Node> expRoot;
  Handle<Node> maxLevelExpRoot;
  Handle<Node> lockBlocker;
  Handle<LayoutContainer> scrollViewTable;  // [optional]
  Handle<ScrollView> scrollView;            // [optional]
  Handle<Widget> bottomSpacer;              // [optional]
  Handle<TooltipBtn> limitTokenTooltip;     // [optional]
  Ref<MasterTokenShop> masterShop;
  Ref<TokenShopInfo> shopInfo;
  bool isOpen = false;
  Handle<ScenePopupController> resetConfirmPopup;  // [optional]

  using ShopPageBase::Init;
  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen, const Ref<TokenShopInfo>& info);
  void RefreshNotiData() override;
  bool CanOnNoti() override { return IsShowNoti(user, shopInfo); }
  void UpdateUserInfo(const Ref<UserInfo>& player) override;
  static bool IsShowNoti(const Ref<UserInfo>& player, const Ref<TokenShopInfo>& info);
  std::string GetOpenConditionDesc() const;
  const Ref<TokenShopInfo>& GetTokenShopInfo() const { return shopInfo; }
  Ref<TokenShopInfo> GetLockedShopInfo() const;
  void ReqResetSlotInfo();  // the reset button
  void ReqUpdateTokenShopInfo();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Reset();
  void OnAnswer(const struct CloudResult& result);
  void StartTimer();
  Routine UpdateTimer();
  Routine CountDownConfirm();
};

// The shop's page of the content token shops: a tab and a page for each of the player's shops, made from templates.
class ShopPage_Content : public ShopPageBase {
 public:
  Handle<Node> tabBtnTemplate;
  Handle<ShopPage_ContentToken> contentTokenShopTemplate;
  Handle<ScrollView> tabBtnScrollView;  // [optional]

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  static bool IsShowNoti(const Ref<UserInfo>& player);

 protected:
  void OnCreate() override;
  void OnDisable() override;
};
