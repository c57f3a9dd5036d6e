#pragma once

#include "data/master/gacha_shop_price.h"
#include "data/master/general_reward.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
struct EnchantEvent;
class Label;
class LayoutContainer;
class MythCardSelector;
class Picture;
class ProgressBar;
class Sprite;
class TooltipBtn;
struct UserInfo;
class Widget;

// The price face of a buy button: a currency's icon and an amount, green when a ticket or a discount takes part.
class PricedButton : public Component {
 public:
  Handle<Sprite> icon;
  Handle<Label> amount;

  void Apply(const std::string& currencyType, int currencyAmount, bool discount);
};

// The page on which the player draws from one gacha: its price buttons, its free draws, its guarantee gauges and
// odds, and the reveal of every draw. The scene "GachaDetailMenu".
class GachaDetailMenu : public ScenePopupController {
 public:
  Handle<Node> cardRoot;
  Handle<Node> equipRoot;
  Handle<Node> runeRoot;
  Handle<Label> title;
  Handle<Node> addToGachaEventTag;           // [optional]
  Handle<Label> addToGachaEventDesc;         // [optional]
  Handle<Picture> addToGachaEventCharacter;  // [optional] the added hero's picture on the tag
  Handle<Label> freeBtnName;
  Handle<Label> singleBtnName;
  Handle<Label> multiBtnName;
  Handle<Label> multi100BtnName;
  Handle<Label> freeTimer;
  Handle<Label> remainTimer;
  Handle<Label> dungenEventLabel;
  Handle<Label> freeNotiLabel;
  Handle<Button> freeBtn;
  Handle<Button> showGachaListBtn;    // [optional]
  Handle<Sprite> freeBtnIcon;         // [optional]
  Handle<Sprite> showGachaItemIcon;   // [optional] the item-list button's icon, by the kind of gacha
  List<Handle<Widget>> gachaButtons;  // [optional] the draw buttons, which share the row's width
  Handle<Widget> guaranteeRoot;       // [optional] a strip above the buttons, as wide as they are
  Handle<PricedButton> singleBtn;
  Handle<PricedButton> multiBtn;
  Handle<PricedButton> multi100Btn;
  Handle<TooltipBtn> tooltipBtn;
  Handle<TooltipBtn> guaranteeTooltip;
  Handle<TooltipBtn> avoidOverlapTooltip;
  Handle<TooltipBtn> matchingBonusTooltip;
  Handle<LayoutContainer> btnGrid;
  Handle<Node> cardPopPos;  // [optional] where the lists of heroes open from; else the item-list button
  Handle<Node> freeNoti;
  Handle<Label> guaranteeCountLabel;
  Handle<ProgressBar> guaranteeGauge;
  Handle<Label> avoidOverlapCountLabel;
  Handle<Node> pickupGuarantee;
  Handle<Node> avoidOverlapFull;
  Handle<Node> avoidOverlapGroup;
  Handle<Node> guaranteeGroup;
  Handle<ProgressBar> mythCounterGauge;
  Handle<Label> mythCounter;
  Handle<Label> mythSummonNotiNum;
  Handle<Button> mythSelectorBtn;
  Handle<Node> mythGuaranteeGroup;
  Handle<Node> mythSummonNoti;
  Handle<Node> equipGuaranteeGroup;
  Handle<Node> runeGuaranteeGroup;
  Handle<Label> equipGuaranteeLabel;
  Handle<Label> runeGuaranteeLabel;
  Handle<ProgressBar> equipGuaranteeGauge;
  Handle<ProgressBar> runeGuaranteeGauge;
  Handle<TooltipBtn> equipGuaranteeTooltip;
  Handle<TooltipBtn> runeGuaranteeTooltip;

  Ref<UserInfo> user;
  Ref<GachaShopPrice> info;
  Ref<GachaShopPrice> freeInfo;
  Ref<EnchantEvent> showEvent;
  bool isGachaAgain = false;
  List<int> oldOpenedStoryData;
  int remainFreeCount = 0;
  float lastShowNextGachaReadyCard = std::numeric_limits<float>::lowest();

  void Init(const Ref<UserInfo>& player, const Ref<GachaShopPrice>& priced, const Ref<GachaShopPrice>& free);
  void GachaSingle() { OnGacha(GachaType::Single, false); }
  void GachaMulti() { OnGacha(GachaType::Multi, false); }
  void GachaMulti100() { OnGacha(GachaType::Multi100, false); }
  void GachaFree();
  void ShowMythCardSelector();
  void ShowGachaItemList();
  void ShowChancePopup();
  void ShowNextGachaReadyCard();
  void OnGacha(GachaType type, bool skipYesNoPop);
  bool IsInvenMax(GachaType type);
  void Gacha(const Ref<GachaShopPrice>& target, GachaType type);
  void UpdateUserInfo();
  void UpdateButton();
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  static List<float> GetChances(const std::string& chanceType, bool removeZeroChance);
  static std::string GetTooltip(const std::string& chanceType);
  static std::string GetPickupTooltipDesc(const CardGachaShop& shop);
  static std::string GetEquipGuaranteeTooltip();

 protected:
  void OnEnable() override;

 private:
  void SetTooltip();
  void LayOutButtons();
  void ShowEventToken();
  void ShowKind(const Ref<CardGachaShop>& shop);
  void ShowCardList(const Ref<CardGachaShop>& shop);
  void ClaimMythCard(const Handle<MythCardSelector>& selector, int id);
  void SetGuaranteeUI(int avoid, int avoidGoal, int count, int goal);
  void RefreshGuarantees();
  void Gacha_Card(const Ref<GachaShopPrice>& target, GachaType type);
  void Gacha_Equip(const Ref<GachaShopPrice>& target, GachaType type);
  void Gacha_Rune(const Ref<GachaShopPrice>& target, GachaType type);
  void DrawItems(const Ref<GachaShopPrice>& target, GachaType type, bool runes);
  Dict DrawParams(const char* idKey, const Ref<GachaShopPrice>& target, GachaType type);
  Routine UpdateByTime();
  DateTime LastFreeDate() const;
  bool IsCard() const;
};
