#pragma once

#include "data/master/gacha_shop_price.h"
#include "data/master/general_reward.h"
#include "features/gacha/gacha_card.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class AudioClip;
class CardIllustration;
class Label;
class LayoutContainer;
class MenuCardViewer;
struct MasterCard;
class ProgressBar;
class ScrollView;
class SkillBox;
class Sprite;
class TooltipBtn;
struct UserInfo;
class WaveText;
class Widget;

// The reveal of one draw of one to twelve cards: the table's summon, the cards flying face down into place, turned by
// touch (a drag turns every card it passes), new legends and illustrated heroes shown alone, then the same-card bonus,
// the draw's extra rewards, the offer to draw again and the guarantee counters. The scene "GachaGetView".
class CardGachaGetView : public ScenePopupController {
 public:
  Handle<UIList> cardList;
  // The layouts for 1, 2, 3 to 9, 10, 11 and 12 cards; child i is card i's place.
  Handle<Node> resultPosOne;
  Handle<Node> resultPosTwo;
  Handle<Node> resultPosNine;
  Handle<Node> resultPosTen;
  Handle<Node> resultPosElven;
  Handle<Node> resultPosTwelve;
  Handle<Widget> blockerWidget;
  List<Ref<AudioClip>> soundSummonByTier;
  Handle<Node> closeGroup;
  Handle<Widget> closeButtons;
  Handle<Node> flipAllGroup;
  Handle<Widget> flipAllBtn;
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
  Handle<Node> highlightRoot;
  Handle<Node> newCardRoot;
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
  bool waiting = false;  // a card is shown alone
  bool useStage = true;  // the table's build-up; off where nothing draws it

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
  void ReqClose() override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void OnFrame() override;
  Routine ShowTime();
  List<Handle<UIListItemGachaCard>> LayOutCards();
  Routine ShowSameHeroBonus();
  Routine EndPanel();
  Routine FlipCardRoutine(Handle<UIListItemGachaCard> row);
  Routine FlipAllHighlight(List<Handle<UIListItemGachaCard>> rows);
  Routine Highlight(Handle<UIListItemGachaCard> row);
  void ShowAloneFace(const Ref<CardInfo>& card, bool illustrated);
  Handle<Node> AfterFlipTemplate(const MasterCard& master) const;
  void PutBack(const Handle<UIListItemGachaCard>& row, const Handle<Node>& oldParent, int sibling);
  Routine Discard();
  void TurnRow(const Handle<UIListItemGachaCard>& row);
  Handle<Node> LayoutFor(int count) const;
  void CloseBesideTheSelection();
  bool IsSelection() const;
  void SetDimmer(float alpha);

  Map<int, Vec3> cardPosMap;  // by row index
  List<int> flipCards;
  bool endedStage = false;
  bool discarding = false;
  bool endShownLastFrame = false;  // the end was shown with no finger down
  float closeBesideX = 0;          // where the scene stands the close button, beside the again button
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
  Handle<Node> gachaAgainCount;
  Handle<Label> gachaAgainCountNum;
  Handle<Label> gachaDesc;  // [optional]
  Handle<Node> gaurenteeRoot;
  Handle<Node> legendAvoidOverlapFull;
  Handle<Label> legendGaurentee;
  Handle<Node> pickupGaurantee;
  Handle<ProgressBar> legendGaurenteeGauge;
  Handle<Label> legendAvoidOverlap;
  Handle<TooltipBtn> gaurenteeTooltip;
  Handle<TooltipBtn> avoidOverlapTooltip;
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
  std::optional<float> sceneFoot_;  // the scene's room below the rows: the buttons' and the guarantee's

  void OnLateFrame() override;
  Routine ShowTime();
  Routine ShowRows(bool synthesis);
};
