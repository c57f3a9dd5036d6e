#pragma once

#include "ui/framework/lists/centered_lists.h"
#include "ui/framework/scene_popup_controller.h"

class AlphaTweener;
class CardListPopup;
class MenuCardViewer;
class ScrollView;
struct CardInfo;
struct UserInfo;

// A card of the pop-up's rows; a tap opens the card menu on it.
class UIListItemCardListCard : public UIPopupListItem<Ref<CardInfo>> {
 public:
  Handle<CardListPopup> popup;  // [optional] set by the pop-up
  Handle<MenuCardViewer> cardViewer;

  void Apply(const Ref<CardInfo>& card) override;
  void OnTap();  // opens the card menu on it
  void SetSortingOrder(int order) override;
};

// The deck that a stage lends the player, as cards for display: the stage's own heroes in a row above the rest.
class CardListPopup : public ScenePopupController {
 public:
  static constexpr float kCloseStrength = 22;
  static constexpr float kFadeSeconds = 0.2f;

  Handle<Node> titleRoot;
  Handle<AlphaTweener> bgAlpha;
  Handle<AlphaTweener> bottomShadowAlpha;  // [optional]
  Handle<ScrollView> scroll;               // [optional]
  Handle<UIPopList> NoHighlightList;
  Handle<UIPopList> HighlightList;
  Ref<UserInfo> user;
  bool canClose = true;

  // Master card IDs; a level or grade of -1 is the card's highest.
  void Apply(const Ref<UserInfo>& player, const List<int>& allCards, const List<int>& highLightCardIDs, int cardLevel,
             int cardGrade, bool skillMax, const NodeLike& startPos);
  void ShowCardInfo(const Handle<UIListItemCardListCard>& row);
  bool CanClose() override { return canClose; }
  void Close() override;
  // The cards of both rows move with the panels, so that they stand over the page that opened the deck.
  void SetSort(int sortOrder) override;

  // The cards outside the stage's own, repeats kept, and the stage's own ones that the deck holds, each once.
  static std::pair<List<int>, List<int>> SplitHighlighted(const List<int>& allCards, const List<int>& highlighted);

 private:
  Routine OnClose();
  void NameRows(const Handle<UIPopList>& list);
};
