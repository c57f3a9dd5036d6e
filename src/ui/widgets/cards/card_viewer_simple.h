#pragma once

#include "battle/model/enums.h"
#include "platform/widgets/input.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/widgets/cards/card_viewer_base.h"

class Panel;

// The compact card of lists, rewards and deck slots, with a flat picture: the template "Cards/SimpleCard".
class CardViewerSimple : public CardViewerBase, public CardFaceParts, public PointerListener {
 public:
  Ref<CardInfo> ci;
  Color notOwnedCardColor{0, 0, 0, 1};
  std::string frameNameOverride;  // a format for the tier and the sub-tier
  bool simpleLevel = false;       // a bare number
  bool hideLv = false;
  bool hideGrade = false;
  bool UseMasterCardJob = false;
  bool UseMasterCardAtb = false;
  std::function<void(bool, Handle<Node>)> onPressed;  // [no-reflect]
  std::function<void(Vec2, Handle<Node>)> onDrag;     // [no-reflect]
  Callback onClick;                                   // [no-reflect]
  bool showFrontSide = true;

  Handle<Label> owned;     // [optional]
  Handle<Node> frontSide;  // [optional]
  Handle<Node> backSide;   // [optional]

  void Apply(const Ref<CardInfo>& card, const List<int>& startingCards = {});
  void SetColor(Color tint);
  void SetLevelColor(Color tint);
  void SetLevel(int value);
  void StartFlip(bool toFront, float range = 0, float delay = 0);
  void ImmidateFlip(bool toFront);

  void OnLocalize() override;
  void OnPress(bool down) override;
  void OnDrag(Vec2 delta) override;
  void OnClick() override;

 protected:
  void OnDestroy() override;

 private:
  void ShowLevel();
  void ShowElementAndJob(const List<int>& startingCards);
  void OnFlipped();
};

// A list's row that is one card.
class UIListItemCardViewer : public UIListItem<Ref<CardInfo>> {
 public:
  Handle<CardViewerSimple> cardViewer;

  void Apply(const Ref<CardInfo>& card) override;
  void ApplyStartingCards(const List<int>& startingCards) { cardViewer->Apply(data, startingCards); }
};

// The face of a deck slot that holds no card.
class EmptyCardPlace : public LocalizedComponent {
 public:
  struct AtbColorGroup : Object {
    CardAttribute attribute = CardAttribute::Fire;
    Color backgroundColor;
    Color innerColor;
  };

  CardAttribute atb = CardAttribute::Fire;
  Job job = Job::Knight;
  List<Ref<AtbColorGroup>> atbColorGroups;
  Handle<Sprite> background;
  Handle<Sprite> jobIcon;
  Handle<Label> atbLabel;
  Handle<Label> jobLabel;

  void Apply(CardAttribute attribute, Job slotJob);
  void OnLocalize() override;
};

// A box with a card's base stats.
class CardStatViewer : public Component {
 public:
  Vec3 oriPos;
  Handle<Panel> parentPanel;  // [optional] found on creation
  Handle<Label> attack;
  Handle<Label> recover;
  Handle<Label> health;

  void Apply(const Ref<CardInfo>& card);
  void ConstrainWithinPanel();

 protected:
  void OnCreate() override;
};
