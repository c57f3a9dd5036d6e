#pragma once

#include "ui/framework/lists/ui_list.h"

class Button;
class CardViewerSimple;
class DeckBuilder;
class Label;
class ScrollView;
class Sprite;
class UIRadioButtonGroup;
struct CardInfo;

// One of the player's cards in the builder's inventory; a tap puts it in the deck or takes it out.
class UIListItemCardInven : public UIListItem<Ref<CardInfo>> {
 public:
  Handle<CardViewerSimple> cardViewer;
  Handle<Node> selectedMark;

  void Apply(const Ref<CardInfo>& card) override;
  void OnClicked();
  // Marked while its own place in the deck is taken, by it or by another card.
  void UpdateState(const List<int>& startingCards);
};

// One of the 27 places of the deck: its item is the card ID there, or -1.
class UIListItemStartingCard : public UIListItem<int> {
 public:
  Handle<CardViewerSimple> cardViewer;
  Handle<Node> emptySlot;
  Handle<Sprite> slotSprite;  // [optional] in the colour of the place's element
  Handle<Sprite> jobIcon;     // [optional] the place's job, in the same colour

  void Apply(const int& cardID) override;
  void OnCardClick();
  void OnClicked();
};

// Where a wild card goes: the elements and jobs that it may take.
class CardFilter;

class DeckBuilderJobSelector : public Component {
 public:
  Handle<Button> selectBtn;
  Handle<UIRadioButtonGroup> elements;
  Handle<UIRadioButtonGroup> jobs;
  std::function<void(int)> onSelect;  // [no-reflect] with the slot

  void Open(const Ref<CardInfo>& card, std::function<void(int)> action);
  void OnSelect();
  void OnCancle();

 protected:
  void OnFrame() override;
};

// Fills the 27 places of one preset from the player's cards. It works on a copy and hands the cards back to its
// father with CardListUpdated; the father saves them.
class DeckBuilder : public ScenePopupController {
 public:
  Handle<UIList> startingCards;
  Handle<UIList> cardInvenList;
  Handle<Button> clear;
  Handle<Button> save;
  Handle<DeckBuilderJobSelector> jobSelector;
  Handle<CardFilter> cardFilter;  // [optional]
  Ref<UserInfo> user;
  List<int> cardList;
  List<Ref<CardInfo>> sortedAllCards;
  int selectedCardIndex = -1;     // the place whose cards the inventory shows
  Handle<ScrollView> scrollArea;  // [optional]

  void Apply(const Ref<UserInfo>& player, int presetIndex);
  void AddCard(const Ref<CardInfo>& card);
  void RemoveCard(int cardID);
  void FilterInven(int slot);
  void OnFilterChanged(int tier, int atb, int job);
  void Clear();
  void Save();
  void UpdateUI();

 private:
  void PutCard(const Ref<CardInfo>& card, int slot);
  void Refill();
  void ShowInventory(const List<Ref<CardInfo>>& cards);
};
