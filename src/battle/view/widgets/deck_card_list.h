#pragma once

#include "battle/view/widgets/battle_board.h"
#include "ui/framework/popup_controller.h"

class AlphaTweener;
class Grid;
class Label;
class Panel;
class Sprite;

// The cards of the deck or of the used pile, in a grid with their lasting attack and recovery. It borrows the battle's
// own card views and gives them back when it closes.
class DeckCardList : public PopupController {
 public:
  // What a borrowed card had before.
  struct CachedData : Object {
    Handle<CardViewer> card;
    Handle<Panel> frontPanel;
    bool frontVisible = false;
    Handle<Node> parent;
    int depth = 0;
  };

  static constexpr int kMostCards = 49;

  Handle<Label> titleText;
  Handle<Node> line;
  Handle<Panel> panel;
  Handle<Grid> grid;
  Handle<Label> empty;
  List<Ref<CachedData>> cachedData;  // [no-reflect]

  // The title is a format whose {0} takes the number of cards.
  void ShowCardList(const std::string& titleKey, const Ref<BattleSnapShot>& state, const List<int>& cardIDs,
                    const Map<int, Handle<CardViewer>>& cardMap, const std::string& emptyKey);
  void Close() override;

 private:
  void GiveBack();
};

// A whole battle deck face up, one slot for each kind of card; it can send the cards back to the piles.
class DeckPreviewer : public Component {
 public:
  List<Handle<Node>> slots;  // by the card's attribute x 9 + job
  List<Handle<AlphaTweener>> alpha;
  Handle<Panel> panel;
  Handle<Sprite> classHolder;  // [optional] one column of classes
  Handle<Sprite> background;   // [optional]
  Handle<BattleBoard> gv;      // [no-reflect] set by its user
  bool toggle = true;
  bool showing = false;
  bool hiding = false;

  Routine ShowDeckPreview2(List<Handle<CardViewer>> cards, Ref<AudioClip> shuffle);
  bool Show();
  bool Hide();
  void TooglePreview();

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  Routine Showing();
  Routine Hiding();

  bool fitted_ = false;
};
