#pragma once

#include "ui/framework/lists/ui_list.h"

class Label;
class Tweener;
class UserStatViewer;
struct BattleSetting;
struct CardInfo;

// Dresses all skinnable elements on and below `root`.
void ApplyDeckSkin(const Component& root, const BattleSetting& deck);

// A deck in a list: its number, name and totals. The template "Decks/Row".
class UIListItemDeck : public UIListItem<Ref<BattleSetting>> {
 public:
  Handle<Label> deckNum;  // [optional]
  Handle<Label> deckName;
  Handle<UserStatViewer> userStat;  // [optional]
  Handle<Node> selected;            // [optional] marks the middle row of a carousel
  List<Handle<Node>> cursors;       // [optional]
  List<Handle<Tweener>> tweens;     // [optional]
  bool isSelected = false;

  using UIListItem::Apply;
  void Apply(const Ref<BattleSetting>& deck) override;
  void Apply(const Ref<BattleSetting>& deck, const Ref<UserInfo>& user);  // keeps its number
  void PreviewWithFriendCard(const List<Ref<CardInfo>>& friendCards);
  void SetUserStat(const Ref<UserInfo>& user);
  void Select() { SetSelected(true); }
  void Unselect() { SetSelected(false); }
  void Reserve() { ShowCursors(true); }
  void CancelReserve() { ShowCursors(false); }

 private:
  void SetSelected(bool on);
  void ShowCursors(bool shown);
};
