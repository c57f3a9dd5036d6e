#pragma once

#include "ui/framework/display/switches.h"
#include "ui/framework/parts/slide_panel.h"

class CardBook;
class FilterBtnGroup;
class Sprite;
struct CardInfo;
struct MasterCard;

// A drawer of toggles that narrows a card list by tier, element and job. Each category keeps the types chosen in it and
// has an all button of its own; a card passes when every category passes it, and an empty category passes none.
class CardBookFilter : public SlidePanel {
 public:
  // What a filter compares is the part of its name after the underscore.
  enum class FilterType {
    Tier_0,
    Tier_1,
    Tier_2,
    Tier_3,
    Tier_All,
    Atb_Fire,
    Atb_Water,
    Atb_Earth,
    Atb_Wild,
    Atb_All,
    Job_Knight,
    Job_Warrior,
    Job_Thief,
    Job_Shaman,
    Job_Sorcerer,
    Job_Summoner,
    Job_Monk,
    Job_Paladin,
    Job_Priest,
    Job_All
  };

  List<FilterType> tierFilter;
  List<FilterType> atbFilter;
  List<FilterType> jobFilter;
  bool isMyCards = true;      // the player's own cards, rather than every card of the game
  Handle<CardBook> cardBook;  // [optional]
  Handle<Node> simpleViewer;  // shown while the drawer is in
  Handle<Sprite> Arrow;

  void OnOpen();
  void OnClose();
  void Drag(float delta) override;
  void DragEnd() override;
  void OnValueChanged(FilterType type, bool isSelected);
  List<Ref<CardInfo>> GetFilteredCards() const;
  bool Passes(const CardInfo& card) const;

 private:
  List<FilterType>& ListOf(FilterType type);
};

// One toggle of a filter type; its group keeps the category's all button and single buttons consistent.
class CardBookFilterButton : public ToggleBtnBase {
 public:
  Handle<FilterBtnGroup> fbg;  // [optional]
  CardBookFilter::FilterType filterType = CardBookFilter::FilterType::Tier_All;

  void ToggleBtn() override;
};

// The buttons of one category: the all button apart, the others in layout order.
class FilterBtnGroup : public Component {
 public:
  Handle<CardBookFilter> cbf;
  Handle<CardBookFilterButton> allBtn;
  List<Handle<CardBookFilterButton>> otherBtnList;

  void OnSelctChanged(const Handle<CardBookFilterButton>& button, bool isSelected);

 private:
  void Set(const Handle<CardBookFilterButton>& button, bool isSelected);
};
