#pragma once

#include "platform/scene/node.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class CardViewerSimple;
class Grid;
class Label;
class ScrollView;
class TooltipBtn;
class Widget;
struct CardInfo;
struct MasterCard;
struct UserInfo;

// One hero of a family: whether the player has it, whether it is in the deck, and a button that puts it there.
class RelativeCardElt : public Component {
 public:
  Handle<Button> use;
  Handle<Label> status;
  Handle<CardViewerSimple> viewer;
  Handle<TooltipBtn> tooltip;
  Ref<CardInfo> card;  // the player's, or a display card
  int side = 1;        // where the tooltip opens: 0 left, 1 centre, 2 right

  void Apply(const Ref<UserInfo>& user, const List<int>* cardList, int masterCardID, int tooltipSide);
  void OnUse();
};

// Every hero of the selected card's family, from the card menu: which the player owns, which is in the deck being
// edited, and the owned ones outside it can be put into their places.
class RelativeCardPopup : public ScenePopupController {
 public:
  static constexpr int MAX_EXPAND_HEIGHT = 430;

  Handle<Label> title;
  Handle<Node> pos;
  Handle<Widget> board;
  Handle<Widget> innerBox;
  Handle<Grid> grid;
  Handle<ScrollView> scrollView;
  Handle<RelativeCardElt> elementTemplate;
  List<Handle<RelativeCardElt>> created;  // [optional] reused by position
  int oriBoardHeight = -1;
  int oriInnerBoxHeight = -1;
  Ref<UserInfo> user;
  int battleSettingIndex = 0;
  std::shared_ptr<List<int>> cardList;  // [no-reflect] the deck being edited, which this changes

  void Apply(const Ref<UserInfo>& player, int presetIndex, std::shared_ptr<List<int>> editedCards,
             const Ref<MasterCard>& mc);
  void Apply(const Ref<UserInfo>& player, int presetIndex, std::shared_ptr<List<int>> editedCards,
             List<Ref<MasterCard>> cards, const std::string& titleText);
  void SetStartingMember(const Handle<RelativeCardElt>& element);

  // Non-wild heroes first, then by element, job, tier and ID.
  static bool ComesBefore(const MasterCard& x, const MasterCard& y);

 protected:
  void OnCreate() override;

 private:
  void ApplyShown();
};

// Shows its blocker exactly while it is enabled.
class RepCardBlockerCtrl : public Component {
 public:
  Handle<Node> blocker;

 protected:
  void OnEnable() override { blocker->SetActive(true); }
  void OnDisable() override { blocker->SetActive(false); }
};
