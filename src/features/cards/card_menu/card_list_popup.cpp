// The deck that a story stage lends the player, shown card by card.

#include "features/cards/card_menu/card_list_popup.h"

#include "battle/model/card_info.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "platform/scene/tweener.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"

void UIListItemCardListCard::Apply(const Ref<CardInfo>& card) {
  UIPopupListItem::Apply(card);
  cardViewer->Apply(card);
}

void UIListItemCardListCard::OnTap() {
  // The pop-up is set by NameRows once the list is filled; a tap before that does nothing.
  if (popup) popup->ShowCardInfo(this);
}

void UIListItemCardListCard::SetSortingOrder(int order) { cardViewer->SetSortingOrder(order); }

std::pair<List<int>, List<int>> CardListPopup::SplitHighlighted(const List<int>& allCards,
                                                                const List<int>& highlighted) {
  List<int> plain, own;
  for (const int id : allCards) {
    // With a deck of 5, 7, 5, 9, 7 and highlights 7 and 3, plain becomes 5, 5, 9 and own becomes
    // 7. The 3 is left out because only the deck is walked.
    if (!highlighted.Contains(id)) {
      plain.Add(id);
    } else if (!own.Contains(id)) {
      own.Add(id);
    }
  }
  return {plain, own};
}

void CardListPopup::Apply(const Ref<UserInfo>& player, const List<int>& allCards, const List<int>& highLightCardIDs,
                          int cardLevel, int cardGrade, bool skillMax, const NodeLike& startPos) {
  user = player;
  const auto [plain, own] = SplitHighlighted(allCards, highLightCardIDs);
  // Holds references to this call's parameters, so it must not be kept beyond it.
  const auto mock = [&](int masterCardID) {
    return CardInfo::CreateMockCardInfo(-1, masterCardID, cardLevel, cardGrade, skillMax, false, 0, -1, true);
  };
  // A row without cards stays hidden: a carousel needs a card in its middle.
  const auto fill = [&](const Handle<UIPopList>& list, const List<int>& ids) {
    list->GetNode()->SetActive(!ids.Empty());
    if (ids.Empty()) return;
    list->Apply(ids.Select(mock), 0, {}, {}, {}, startPos, {}, 0);
    NameRows(list);
  };
  fill(NoHighlightList, plain);
  fill(HighlightList, own);
}

void CardListPopup::SetSort(int sortOrder) {
  ScenePopupController::SetSort(sortOrder);
  for (const Handle<UIPopList>& list : {HighlightList, NoHighlightList}) {
    // Read after the base call, halfway through the pop-up's range: 100 to 200 gives 150.
    if (list) list->baseSortingOrder = (minSortOrder + maxSortOrder) / 2;
  }
}

void CardListPopup::NameRows(const Handle<UIPopList>& list) {
  const auto rows = list->GetAllItems<UIListItemCardListCard>();
  for (int i = 0; i < rows.Count(); ++i) {
    rows[i]->popup = this;
    // Numbered from 0 within each list: a list node named Own gives OwnCard0, OwnCard1. The list's
    // name keeps the two rows' names apart.
    rows[i]->GetNode()->SetName(Format("{0}Card{1}", list->GetNode()->Name(), i));
  }
}

// Over the pop-up, for the listener above it.
void CardListPopup::ShowCardInfo(const Handle<UIListItemCardListCard>& row) {
  const Ref<CardInfo> card = row->GetData();
  if (!card) return;
  const Handle<Node> from = row->cardViewer->GetNode();
  // The user and the order are copied for the callback, which doesn't touch this pop-up and so
  // still works if it has gone by the time the menu is loaded.
  const Ref<UserInfo> player = user;
  const int order = maxSortOrder + 100;
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [player, card, from, order](Handle<CardMenu> menu) {
        menu->SetSort(order);
        menu->Open(player, card, from, 0);
      },
      father);
}

void CardListPopup::Close() {
  // Only the first call starts the fade; CanClose answers false from then on.
  if (!canClose) return;
  canClose = false;
  StartRoutine(OnClose(), "OnClose");
}

Routine CardListPopup::OnClose() {
  for (const Handle<AlphaTweener>& fade : {bgAlpha, bottomShadowAlpha}) {
    if (!fade) continue;
    // The backdrop fades from the alpha it was heading for, say 0.7, the shadow from 1. The old
    // target has to be read before the next line overwrites it.
    fade->from = fade == bgAlpha ? fade->to : 1.f;
    fade->to = 0;
    fade->duration = kFadeSeconds;
    fade->ease = Ease::Linear;
    fade->ResetToBeginning();
    fade->PlayForward();
  }
  titleRoot->SetActive(false);
  // A hidden row never moves, so only the shown ones are waited for.
  const auto ended = std::make_shared<int>(0);
  // Counts the lists really asked to close, so that the wait ends after two, one or no answers.
  int closing = 0;
  for (const Handle<UIPopList>& list : {NoHighlightList, HighlightList}) {
    if (!list->GetNode()->IsActiveInScene()) continue;
    ++closing;
    list->Close({}, [ended] { ++*ended; }, kCloseStrength);
  }
  while (*ended < closing) co_await NextFrame();
  // Held back until the cards have finished moving, since this ends the pop-up itself.
  ScenePopupController::Close();
}
