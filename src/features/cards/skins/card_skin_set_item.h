#pragma once

#include "ui/widgets/localized_component.h"

class CardIllustration;
class CardViewerSimple;
class Label;
class Sprite;
class TooltipBtn;
struct CardInfo;
struct MasterCardSkin;
struct UserInfo;

// One hero's set in the shop: the hero in its new look, sold whole at the set price, or the look alone to a player
// who has the hero.
class CardSkinSetItem : public LocalizedComponent {
 public:
  Ref<MasterCardSkin> info;
  Ref<CardInfo> ci;  // the hero as the set dresses it
  Handle<Label> title;
  Handle<Label> desc;
  Handle<Label> price;
  Handle<Label> cardSkinPrice;
  Handle<Label> cardSkinBtnTitle;
  Handle<Sprite> priceIcon;
  Handle<Sprite> cardSkinPriceIcon;
  Handle<CardViewerSimple> cardViewer;
  Handle<CardIllustration> illustration;  // [optional]
  Handle<Node> soldOut;
  Handle<Node> cardSkinBuyBtn;
  Handle<TooltipBtn> tooltip;  // [optional]

  void Init(const Ref<MasterCardSkin>& skin, const Ref<UserInfo>& user);
  void UpdateUserInfo(const Ref<UserInfo>& user);
  void OnLocalize() override;
  const Ref<MasterCardSkin>& GetSkinInfo() const { return info; }
  const Ref<CardInfo>& GetCardInfo() const { return ci; }

  // The row's buttons, answered by the page around it.
  void OnShowCard();
  void OnBuyCardSkin();
  void OnBuyCardSkinSet();
};
