#pragma once

#include "data/master/gacha_shop_price.h"
#include "data/master/general_reward.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
struct CardInfo;
struct GachaBonus;
class Label;
class LayoutContainer;
struct MasterCard;
class MenuCardViewer;
class PositionTweener;
class Sprite;
class TooltipBtn;
struct UserInfo;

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
  static constexpr int kMarkAboveCards = 50;  // depths above a card's own, past any of the draw's cards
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
  Handle<LayoutContainer> heroPieceTable;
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
  void ShowName(bool shown);  // a card drawn or shown alone is named by its face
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
  // How far it drifts, up and down: little enough that the hero-piece marks keep clear of the next row of cards.
  float floatReach = 3;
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
