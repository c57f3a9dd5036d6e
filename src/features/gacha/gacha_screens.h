#pragma once

#include "data/master/gacha_shop_price.h"
#include "data/master/general_reward.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class AudioClip;
class Button;
class CardIllustration;
class ItemBox;
class Label;
class LayoutContainer;
class MenuCardViewer;
class MythCardSelector;
class Picture;
class WaveText;
class PositionTweener;
class ProgressBar;
class GachaEventAddCard;
class ScrollView;
class SkillBox;
class Sprite;
class TooltipBtn;
class Widget;
struct CardInfo;
struct EnchantEvent;
struct GachaBonus;
struct MasterCard;
struct SelectionGachaInfo;
struct UserInfo;

// ---- Prices

// The price face of a buy button: a currency's icon and an amount, green when a ticket or a discount takes part.
class PricedButton : public Component {
 public:
  Handle<Sprite> icon;
  Handle<Label> amount;

  void Apply(const std::string& currencyType, int currencyAmount, bool discount);
};

// ---- One card of a draw

// A drawn card, in draw order. Its Plus is 0 when the card was new to the collection.
struct GachaCardInfo : Object {
  Ref<CardInfo> ci;
  Ref<UserInfo> user;
  std::string reason;  // a text key shown on the card while it lies face down; empty for none
};

// One distinct card of a large draw or a synthesis.
struct CardGachaResultInfo : Object {
  int MasterID = -1;
  int Count = 0;  // copies drawn, or hero pieces gained
  bool IsNew = false;

  Ref<MasterCard> GetMasterData() const;
  std::string GetName() const;  // with "x3" in the tier's colour for several copies
};

// One face-down card of a draw of up to twelve, floating until it is turned.
class UIListItemGachaCard : public UIListItem<Ref<GachaCardInfo>> {
 public:
  Handle<MenuCardViewer> cardViewer;
  Handle<Node> floating;  // what floats
  Handle<Node> effRoot;
  Handle<Label> sameCount;
  Handle<Node> reasonRoot;
  Handle<Label> reason;
  Handle<Button> button;  // [optional]
  Handle<Node> newCardObj;
  List<Handle<Node>> beforeFlipTemplates;      // [optional] effects, picked by the end of their names as a card area's
  List<Handle<Node>> flipTemplates;            // [optional]
  List<Handle<Node>> afterFlipTemplates;       // [optional]
  List<Handle<Node>> illustrationCardFlipEff;  // [optional]
  Handle<Node> sameCardEffectTemplate;         // [optional]
  List<Color> sameCountColor;
  Handle<Node> getHeroPiece;
  Handle<TooltipBtn> heroPieceTooltip;  // [optional]
  Handle<Sprite> heroPieceIcon;
  Handle<Label> heroPieceCnt;
  bool flipped = false;

  using UIListItem::Apply;
  void Apply(const Ref<GachaCardInfo>& info) override;
  void CreateBeforeFlipEffect();
  void FlipCard();
  void FlipIllustrationCard();
  void FlipCard(const List<Handle<Node>>& templates, bool playCardAnimation);
  void CreateAfterFlipEffect();
  void ShowSameCount(const Ref<GachaBonus>& bonus);
  void ShowHeroPiece();
  void RemoveEffect();
  void StopFloating();
  void OnTap();  // the card's details, once the reveal is over
  int Tier() const;
  // Sorts the card at that layer and order, and the row's effects and marks with it: the effects under the card, the
  // marks over it. The row is a panel of its own for this.
  void SetSort(const std::string& layer, int order);

 protected:
  void OnCreate() override;

 private:
  void CreateEffect(const List<Handle<Node>>& templates, int tier, int atb, float angle);
  int ElementPick() const;
  float floatReach = 6;  // how far it drifts, up and down
};

// A drawn card that lays itself out in a fan or in a grid of three columns, and flies away to a point, face down.
class GachaCardViewer : public Component {
 public:
  static constexpr int MAX_COUNT = 7;  // the count at which the fan spreads fully

  Ref<CardInfo> ci;
  Handle<Node> backSide;
  Handle<Node> effRoot;
  Handle<Button> button;
  Handle<PositionTweener> floating;  // [optional]
  Handle<Label> sameCountLabel;
  float buttonScale = 0.95f;  // how far a press shrinks the button while it may be pressed

  void Apply(int gachaIndex, const Ref<CardInfo>& card, const NodeLike& parent, const NodeLike& cv,
             const Handle<Node>& effTemplate, bool simpleEff);
  int GetMasterCardID() const;
  void Move();
  void Reposition(int gachaIndex, const NodeLike& parent);
  void GoToHome(Vec3 worldPos, float delay);
  void SetSameCountSibling(const List<Handle<GachaCardViewer>>& siblings);
  void RepositionTweenComplete();
  void GoToCardBookTweenComplete();
  void SetBtnEnable(bool enable);
  void OnClick() {}
  // The lean of card `index` of `count` in the fan, in degrees.
  static float FanAngle(int index, int count);

 protected:
  void OnCreate() override;
};

// ---- The reveals

// The reveal of one draw of one to twelve cards: the table's summon, the cards flying face down into place, turned by
// touch (a drag turns every card it passes), new legends and illustrated heroes shown alone, then the same-card bonus,
// the draw's extra rewards, the offer to draw again and the guarantee counters. The scene "GachaGetView".
class CardGachaGetView : public ScenePopupController {
 public:
  Handle<UIList> cardList;
  List<Handle<Node>> resultPos;  // the layouts for 1, 2, 3 to 9, 10, 11 and 12 cards; child i is card i's place
  Handle<Widget> blockerWidget;
  List<Ref<AudioClip>> soundSummonByTier;
  Handle<Node> closeGroup;
  Handle<Node> flipAllGroup;
  Handle<Label> gachaPrice;
  Handle<Label> gachaDesc;  // [optional]
  Handle<Label> gachaAgainTitle;
  Handle<Label> gachaAgainCountNum;
  Handle<Label> freeGachaCount;
  Handle<Sprite> gachaPriceIcon;
  Handle<Sprite> freeGachaIcon;  // [optional]
  Handle<Node> gachaAgainBtn;
  Handle<Node> freeGachaAgainBtn;
  Handle<Node> gachaAgainSummonText;
  Handle<Node> gachaAgainCount;
  Handle<Node> bragBtn;  // [optional] at the end, to tell the friends of the summon's best heroes
  Handle<Node> highlightRoot;
  Handle<Node> newCardRoot;
  Handle<Label> newCardName;
  Handle<LayoutContainer> newCardSkills;  // the skills of a new card shown alone
  Handle<SkillBox> skillTemplate;
  List<Handle<SkillBox>> createdSkillBoxes;   // two, made on creation: a new card shows at most two skills
  Handle<CardIllustration> cardIllustration;  // [optional]
  Handle<Node> illustrationCardPos;
  Handle<Node> rootPanel;
  Handle<Node> discardPos;
  Handle<Node> discardEffTemplate;       // [optional]
  Handle<Node> flipEliteLegendTemplate;  // [optional]
  Handle<Node> cardFlipEff;              // [optional]
  Handle<Node> mythCardFlipEff;          // [optional]
  // Shown behind an illustration once it is turned: the first named for the card's tier ("Tier4"), else for its
  // element.
  List<Handle<Node>> illustrationAfterFlipTemplates;  // [optional]
  // The guarantee panel.
  Handle<Node> gaurenteeRoot;
  Handle<Node> legendAvoidOverlapFull;
  Handle<Label> legendGaurentee;
  Handle<Node> pickupGaurantee;
  Handle<ProgressBar> legendGaurenteeGauge;
  Handle<Label> legendAvoidOverlap;
  Handle<Node> avoidOverlapRoot;  // [optional]
  Handle<TooltipBtn> gaurenteeTooltip;
  Handle<TooltipBtn> avoidOverlapTooltip;  // [optional]

  Ref<UserInfo> user;
  Ref<CardGachaShop> msi;
  GachaType gachaType = GachaType::Single;
  List<Ref<GachaCardInfo>> cards;
  List<Value> cardPieces;
  List<Value> rewards;
  std::optional<List<Value>> eventCardPieces;
  bool matchingBonus = false;
  List<Ref<GeneralReward>> price;
  bool isSummoning = false;
  bool waiting = false;   // a card is shown alone
  bool useStage = true;   // the table's build-up; off where nothing draws it
  bool tellable = false;  // the server keeps this summon's heroes above the second tier for the friends to hear of

  void Init(const Ref<UserInfo>& player, const Ref<CardGachaShop>& shop, GachaType type);
  void Apply(List<Ref<GachaCardInfo>> drawn, bool bonus, List<Value> pieces, List<Value> extra,
             std::optional<List<Value>> eventPieces);
  void ShowSelectionGachaResult(const Ref<UserInfo>& player, List<Ref<GachaCardInfo>> offered);
  void DiscardAllCards();
  static void PlayAnimation(const Handle<MenuCardViewer>& viewer);
  bool IsSummoning() const { return isSummoning; }
  bool IsHighlightCard(const Handle<UIListItemGachaCard>& row) const;
  bool IsFinished() const;
  List<Handle<UIListItemGachaCard>> Rows() const;

  void OnClick(const Handle<UIListItemGachaCard>& row);
  void OnGachaAgain();
  void OnGachaFree();
  void FlipAll();
  // Offers to tell the friends of the heroes above the second tier, shown in the offer as they lie here.
  void OnBrag();
  List<Handle<MenuCardViewer>> BraggedCards() const;
  void ReqClose() override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void OnFrame() override;
  Routine ShowTime();
  Routine EndPanel();
  Routine FlipCardRoutine(Handle<UIListItemGachaCard> row);
  Routine FlipAllHighlight(List<Handle<UIListItemGachaCard>> rows);
  Routine Highlight(Handle<UIListItemGachaCard> row);
  Routine Discard();
  void TurnRow(const Handle<UIListItemGachaCard>& row);
  Handle<Node> LayoutFor(int count) const;
  void SetDimmer(float alpha);

  Map<int, Vec3> cardPosMap;     // by row index
  Map<int, float> cardScaleMap;  // the scale of each card in its place
  List<int> flipCards;
  bool endedStage = false;
  bool holdsStage = false;  // the table holds still for this screen
  bool discarding = false;
  bool endShownLastFrame = false;  // the end was shown with no finger down
};

// One distinct card of a large draw: its name and copies, a waving "New" for a new one, and the hero pieces that the
// copies beyond the first became. Its content waits hidden for its turn to be shown.
class UIList_CardSummonResultBar : public UIListItem<Ref<CardGachaResultInfo>> {
 public:
  Handle<Node> ActiveRoot;
  Handle<Node> rewardRoot;
  Handle<Sprite> rewardIcon;
  Handle<Label> LBName;
  Handle<Label> rewardValue;
  Handle<WaveText> newEff;

  using UIListItem::Apply;
  void Apply(const Ref<CardGachaResultInfo>& info) override;
  void Show();
  void SetRewardValue(int pieces);

 private:
  void OnCreate() override;
};

// A hundred cards as a list of the distinct ones, row after row; also the result of a hero-piece synthesis.
// The scene "GachaGetListView".
class CardGachaGetListView : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<Label> summonTitle;
  Handle<UIList> cardList;
  Handle<Node> titleRoot;
  Handle<Node> topUIRoot;
  Handle<Node> closeGroup;
  Handle<Node> gachaAgainBtn;
  Handle<Node> gachaAgainSummonText;
  Handle<Node> bottomLine;
  Handle<ScrollView> scrollView;
  Handle<Widget> blockerWidget;
  List<Ref<AudioClip>> soundSummonByTier;
  Handle<Label> gachaPrice;
  Handle<Label> gachaAgainTitle;
  Handle<Sprite> gachaPriceIcon;
  Handle<Node> gaurenteeRoot;
  Handle<Label> legendGaurentee;
  Handle<ProgressBar> legendGaurenteeGauge;
  Handle<TooltipBtn> gaurenteeTooltip;
  Handle<Node> synthesisCloseBtn;  // [optional] the way out of a synthesis result, which has no close group

  Ref<UserInfo> user;
  Ref<CardGachaShop> msi;
  GachaType gachaType = GachaType::Multi100;
  List<Ref<CardGachaResultInfo>> infoList;
  List<Ref<GachaCardInfo>> cards;
  List<Value> cardPieces;
  List<Value> rewards;
  std::optional<List<Value>> eventCardPieces;
  List<Ref<GeneralReward>> price;
  bool canClose = false;

  void Init(const Ref<UserInfo>& player, const Ref<CardGachaShop>& shop, GachaType type);
  void Apply(List<Ref<GachaCardInfo>> drawn, List<Value> pieces, List<Value> extra,
             std::optional<List<Value>> eventPieces);
  void ShowSynthesisResult(List<Ref<CardGachaResultInfo>> results);
  void OnGachaAgain();
  bool CanClose() override { return canClose; }
  void ReqClose() override;

 private:
  Routine ShowTime();
  Routine ShowRows(bool synthesis);
};

// One drawn piece of equipment.
class UIListItemGachaEquip : public UIListItem<Dict> {
 public:
  Handle<Node> iconRoot;
  Handle<Picture> tex;
  Handle<Label> equipName;
  Handle<PositionTweener> tweenFloating;  // [optional] the icon's idle floating
  Handle<TooltipBtn> tooltip;             // [optional]
  List<Handle<Node>> tierEff;             // [optional] by tier

  using UIListItem::Apply;
  void Apply(const Dict& entry) override;
};

// One drawn rune.
class UIListItemGachaRune : public UIListItem<Dict> {
 public:
  Handle<ItemBox> itemBox;
  Handle<Node> iconRoot;
  List<Handle<Node>> tierEff;  // [optional] by tier

  using UIListItem::Apply;
  void Apply(const Dict& entry) override;
};

// The reveal of a draw of equipment or runes: a box that opens, the items flying out into their places, the event
// tokens of the draw, then the offer to draw again and the guarantee's gauge. The scenes "EquipGachaGetView" and
// "RuneGachaGetView".
class ItemGachaGetView : public ScenePopupController {
 public:
  Handle<Node> boxRoot;
  Handle<Node> closeGroup;
  Handle<UIList> itemList;
  Handle<Label> gachaPrice;
  Handle<Label> freeGachaCount;
  Handle<Sprite> gachaPriceIcon;
  Handle<Sprite> freeGachaIcon;  // [optional]
  Handle<Node> gachaAgainGroup;
  Handle<Node> freeGachaAgainGroup;
  Handle<Node> effTemplate;      // [optional]
  List<Handle<Node>> positions;  // for one, two and more items; child i is item i's place
  float afterDelay = 0.5f;
  Handle<Node> legendGuaranteeGroup;
  Handle<Label> legendGuaranteeLabel;
  Handle<ProgressBar> legendGuaranteeGauge;
  Handle<TooltipBtn> guaranteeTooltip;  // [optional]
  Ref<AudioClip> soundOpen;             // [optional]
  bool runes = false;                   // a rune draw, else equipment

  Ref<UserInfo> user;
  Ref<GachaShopPrice> info;
  GachaType gachaType = GachaType::Single;
  std::optional<List<Dict>> rewards;
  List<Ref<GeneralReward>> price;

  void Init(const Ref<UserInfo>& player, const Ref<GachaShopPrice>& gacha, GachaType type);
  void SetRewards(const List<Value>& entries);
  void OnGachaAgain();
  void OnGachaFree();
  void ReqClose() override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  bool IsFinished() const;

 protected:
  void OnCreate() override;

 private:
  Routine ShowTime();
  bool IsInvenMax();
  const char* ItemKey() const { return runes ? "Rune" : "Equipment"; }
};

// ---- Odds

// The odds of a card or equipment gacha: each tier, the picked-up cards, and every card or piece that it can give.
// The scenes "CardGachaChancePopup" and "EquipGachaChancePopup".
class GachaChancePopup : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<Label> desc;
  Handle<UIList> chanceUIList;
  Handle<ScrollView> scrollView;

  void Apply(const Ref<CardGachaShop>& shop);
  void ApplyEquip(const Ref<EquipGacha>& gacha);
  void ApplySynthesisChance(const List<List<std::string>>& rows);

  // The rows of a card gacha: picked-up cards first, from the highest tier down, then the others from the lowest up.
  static List<List<std::string>> CardRows(const CardGachaShop& shop);
  static List<List<std::string>> EquipRows(const EquipGacha& gacha);
};

// ---- The detail page

// The page on which the player draws from one gacha: its price buttons, its free draws, its guarantee gauges and
// odds, and the reveal of every draw. The scene "GachaDetailMenu".
class GachaDetailMenu : public ScenePopupController {
 public:
  Handle<Node> cardRoot;
  Handle<Node> equipRoot;
  Handle<Node> runeRoot;
  Handle<Label> title;
  Handle<Node> addToGachaEventTag;         // [optional]
  Handle<Label> addToGachaEventDesc;       // [optional]
  Handle<GachaEventAddCard> addCardEvent;  // [optional] the note of that event: its time and the hero's pieces held
  Handle<Picture> banner;                  // [optional]
  Handle<Label> bannerDesc;                // [optional]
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
  std::string lastDrawId;  // the press of the last draw, which a repeat after a lost answer names again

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
  static std::string NewDrawId();  // a fresh name for one press of a draw button

 protected:
  void OnEnable() override;

 private:
  void SetTooltip();
  void LayOutButtons();
  void ShowCardList(const Ref<CardGachaShop>& shop);
  void ClaimMythCard(const Handle<MythCardSelector>& selector, int id);
  void SetGuaranteeUI(int avoid, int avoidGoal, int count, int goal);
  void RefreshGuarantees();
  void Gacha_Card(const Ref<GachaShopPrice>& target, GachaType type);
  void Gacha_Items(const Ref<GachaShopPrice>& target, GachaType type, bool runes);
  Dict DrawParams(const char* idKey, const Ref<GachaShopPrice>& target, GachaType type);
  Routine UpdateByTime();
  DateTime LastFreeDate() const;
  bool IsCard() const;
};

// ---- The hub of summons

class GachaMenu;

class GachaBoxGroup;

// One tappable gacha of the hub: its name and picture, whether it is open, its badges, and for a gacha of limited time
// the count-down after which it closes itself.
class GachaBox : public Component {
 public:
  enum class GachaType { Card, Equipment, Rune };

  GachaType gachaType = GachaType::Card;
  int shopID = 0;   // the row of its gacha ("id" names nodes in a layout)
  int freeID = -1;  // the row of its free draws, or none
  Handle<Button> button;
  Handle<Picture> image;                     // [optional]
  Handle<Picture> addToGachaEventCharacter;  // [optional] the hero an event adds to this gacha
  Handle<Label> title;
  Handle<Label> subtitle;            // [optional] the page's own words; a {0} in them is the promised legend's goal
  Handle<Label> timer;               // [optional]
  Handle<Label> reqConditionLabel;   // [optional]
  Handle<Label> eventLabel;          // [optional]
  Handle<Label> gachaInfoLabel;      // [optional]
  Handle<Node> freeNoti;             // [optional]
  Handle<Node> newNoti;              // [optional]
  Handle<Node> mythSummonNoti;       // [optional]
  Handle<Node> reqConditionBlocker;  // [optional]
  Handle<Node> addToGachaEventTag;   // [optional]

  Handle<GachaMenu> gachaMenu;          // [optional]
  Handle<GachaBoxGroup> gachaBoxGroup;  // [optional] the nearest group above it
  Ref<UserInfo> user;
  Ref<GachaShopPrice> info;
  Ref<GachaShopPrice> freeInfo;
  Ref<EnchantEvent> showEvent;
  bool isOpen = true;
  static constexpr const char* CARD_NOTI_DATA_KEY = "CardGachaItems";

  void Init(const Handle<GachaMenu>& menu, const Ref<UserInfo>& player);
  void Init(GachaType type, int id);
  void UpdateUserInfo();
  void RefreshNewNoti();
  Ref<GachaShopPrice> GetInfo() const { return info; }
  Ref<GachaShopPrice> GetFreeInfo() const { return freeInfo; }
  bool CanFreeGacha() const;
  bool IsTimeLimited() const;
  void OnTap();

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void CheckReqLevel(const std::string& content);
  Routine UpdateByTime();

  std::string words_;  // the layout's words, before the goal is put in
};

// Boxes shown together: the group shows while one of its boxes is shown and can be opened.
class GachaBoxGroup : public Component {
 public:
  List<Handle<GachaBox>> gachaBoxes;  // [optional] found below it

  void Init();
  void UpdateVisible();
};

// A part of the hub with a look of its own while an event adds heroes to the gachas of its kind of odds.
class GachaBoxSelector : public Component {
 public:
  std::string chanceType;
  Handle<Node> normalObj;
  Handle<Node> eventObj;
  Handle<Picture> eventBackground;
  Handle<Label> eventDesc;
  Handle<Label> title;
  Handle<Sprite> btn1;  // [optional]
  Handle<Sprite> btn9;  // [optional]
  Handle<Sprite> btnQ;  // [optional]
  Ref<EnchantEvent> eventInfo;

  // The four values of the event's description: the heroes, the reward, its total, and the end.
  static List<std::string> DescArguments(const EnchantEvent& event, DateTime now);

 protected:
  void OnEnable() override;

 private:
  void ShowEvent(bool shown);
  Routine FinishEvent(DateTime end);
};

// The entry of one selection gacha: its name, its notice, its end, and the way to it.
class UIListItemSelectionGachaBox : public UIListItem<Ref<SelectionGachaInfo>> {
 public:
  Handle<Node> charRoot;  // [optional]
  Handle<Label> title;
  Handle<Label> notiStr;
  Handle<Label> timer;
  Handle<Button> button;
  Ref<CardGachaShop> info;
  int gachaIdx = -1;

  using UIListItem::Apply;
  void Apply(const Ref<SelectionGachaInfo>& entry) override;
  void SelectionGacha();

 protected:
  void OnEnable() override;

 private:
  Routine UpdateTimer();
};

// The banner of a summon festival, shown in place of the menu's own words while one runs.
class LegendFest : public Component {
 public:
  Handle<Label> legendFestTimer;
  Handle<Label> legendFestName;
  Handle<Label> legendFestDesc;

  void Init(const Ref<EnchantEvent>& evt);
  void UpdateTimer(DateTime endDate);
  // The running event of that target with the largest second parameter; the first of them on a tie.
  static Ref<EnchantEvent> Largest(const std::string& atb);
};

// The screen of every summon: the boxes of the card, equipment and rune gachas, the selection gachas, and the legend
// tickets held. The scene "GachaMenu".
class GachaMenu : public ScenePopupController {
 public:
  List<Handle<GachaBox>> gachaBoxes;
  Handle<GachaBox> pickupTemplate;   // [optional] copied for each featured gacha that an event shows
  Handle<LayoutContainer> boxTable;  // [optional] what lays the boxes out
  Handle<Node> selectionGachaBox;
  Handle<Node> legendGachaBox;  // [optional]
  Handle<Label> selectionGachaTimer;
  Handle<Label> legendTicketCount;  // [optional]
  Handle<Node> pickupGrid;
  Handle<UIListItemSelectionGachaBox> singleSelectionGachaBox;
  Handle<LegendFest> legendFest;  // [optional]
  Handle<Node> normalRoot;        // [optional]
  Ref<EnchantEvent> curFestEvent;
  Ref<UserInfo> user;
  std::string oldReplaceableCurrency;
  int oldReplaceableCurrencyAmount = 0;
  List<std::string> showExtraList = {"FriendPoint",      "LegendTicket",    "DiaSummonTicket",
                                     "MythSummonTicket", "EquipmentTicket", "RuneTicket"};

  void Init(const Ref<UserInfo>& player);
  void UpdateUserInfo();
  void ShowGachaDetail(const Handle<GachaBox>& box);
  void RepositionBoxes();  // on the next frame
  // The featured gachas that running events show, in the order of their events' first parameter.
  static List<Ref<EnchantEvent>> PickupEvents();
  // The badges of new gachas: after the login the sets of running gacha events not seen before become new; on the very
  // first run all count as seen. A set stays new until its box is opened.
  static void InitNewNotiData();
  static bool IsShowNoti();
  static bool IsShowNoti(int eventSetID);
  void SelectionGacha();
  void Open(const PopupListener& listener) override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnEnable() override;

 private:
  Routine UpdateByTime();
};

// ---- Selection gachas

// The running selection gachas, the soonest to end first. The scene "SelectionGachaListMenu".
class SelectionGachaListMenu : public ScenePopupController {
 public:
  Handle<UIList> gachaList;
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player);
  void UserInfoUpdated();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
};

// One selection gacha: roll ten cards, roll again as often as wished, and take the offer for good. The scene
// "SelectionGachaMenu".
class SelectionGachaMenu : public ScenePopupController {
 public:
  Handle<Node> summonPage;
  Handle<Node> resummonPage;
  List<Handle<Label>> legendCount;
  List<Handle<TooltipBtn>> tooltip;
  Ref<UserInfo> user;
  Ref<CardGachaShop> info;
  Handle<CardGachaGetView> gachaGetView;  // [optional] the view of the offer
  Ref<SelectionGachaInfo> gachaInfo;
  int gachaIdx = -1;
  bool skipAsk = false;
  float lastShowNextGachaReadyCard = std::numeric_limits<float>::lowest();

  void Init(const Ref<UserInfo>& player, const Ref<CardGachaShop>& shop, int index);
  void UpdateUserInfo();
  void ShowPrevResult();
  void Gacha();
  void Confirm();
  void ShowNextGachaReadyCard();
  static List<Ref<GachaCardInfo>> GetGachaCardList(const Ref<UserInfo>& player, int index);
  void Open(const PopupListener& listener) override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void Draw();
  void OpenDraw();
  void Confirmed(const List<Value>& added);
};

// ---- The ticker

// The hub's ticker of other players' notable summons: fetched every few minutes and shown one at a time, friends'
// and the player's own for longer.
class GachaBroadcaster : public Component {
 public:
  Handle<Widget> root;
  Handle<Node> obj;
  Handle<Label> label;
  List<std::string> queue;
  float gapMin = 5;
  float nextSec = 20;
  float lastFetchTime = std::numeric_limits<float>::lowest();
  float minShowtime = 0.33f;
  float maxShowtime = 9;
  Ref<UserInfo> user;

  void Apply(const Ref<UserInfo>& player);
  void OnFetched(const Dict& reply);
  void SetVisible(bool visible);

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  Routine Fetch();
  Routine Poll();
};
