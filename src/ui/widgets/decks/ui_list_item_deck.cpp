/*
 * Fills a deck's row and dresses it in the deck's skin. Both Apply overloads end in the one that
 * takes a user, which keeps deck and user for later previews. Selecting and reserving share the
 * same cursors, but only selecting changes isSelected and plays the tweens.
 */
#include "ui/widgets/decks/ui_list_item_deck.h"

#include "data/player/battle_setting.h"
#include "platform/scene/tweener.h"
#include "ui/framework/skins/ui_skin.h"
#include "ui/widgets/decks/user_stat_viewer.h"
#include "ui/widgets/optional_widgets.h"

void ApplyDeckSkin(const Component& root, const BattleSetting& deck) {
  const SkinList skins = UISkinBase::GetSkinChangeData(deck.UISkinID);
  for (const auto& element : root.GetAllInChildren<UISkinBase>(Search::WithInactive)) element->Apply(skins);
}

void UIListItemDeck::Apply(const Ref<BattleSetting>& deck) {
  WriteIfBound(deckNum, ToText(idx + 1));
  Apply(deck, _userInfo);
}

void UIListItemDeck::Apply(const Ref<BattleSetting>& deck, const Ref<UserInfo>& user) {
  // Has to come before SetUserStat, which reads the deck from data.
  data = deck;
  SetUserStat(user);
  deckName->SetText(deck->GetDeckName());
  ApplyDeckSkin(*this, *deck);
}

void UIListItemDeck::PreviewWithFriendCard(const List<Ref<CardInfo>>& friendCards) {
  if (userStat) userStat->PreviewWithFriendCard(data, _userInfo, friendCards);
}

void UIListItemDeck::SetUserStat(const Ref<UserInfo>& user) {
  _userInfo = user;
  // The flag asks for the over-cost ratio, so the row's totals take it into account.
  if (userStat) userStat->Apply(data, user, true);
}

void UIListItemDeck::SetSelected(bool on) {
  isSelected = on;
  ShowCursors(on);
  for (const Handle<Tweener>& tween : tweens) tween->Play(on);
}

void UIListItemDeck::ShowCursors(bool shown) {
  for (const Handle<Node>& cursor : cursors) cursor->SetActive(shown);
}
