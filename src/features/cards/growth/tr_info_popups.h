#pragma once

#include "platform/scene/node.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class UIListItemTRSkillSimpleViewer;
class Grid;
class Label;
class Picture;
class ScrollView;
class Sprite;
struct CardInfo;
struct MasterTR;
struct UserInfo;

// The transcendence skills that can appear for a hero at a grade, from 0 to 5, as icons: those the player has seen
// lit, the others dark; a pressed icon names its skill.
class TrSkillPopup : public ScenePopupController {
 public:
  static constexpr int kTopGrade = 5;

  Handle<Label> cardName;      // [optional]
  Handle<Label> countSkill;    // [optional]
  Handle<Grid> grid;           // [optional]
  Handle<Grid> exclusiveGrid;  // [optional]
  Handle<Node> exclusiveSkillRoot;
  Handle<UIListItemTRSkillSimpleViewer> iconTemplate;
  Handle<Label> skillInfo;  // [optional] the pressed skill
  List<Handle<Sprite>> stars;
  Handle<Button> plusBtn;
  Handle<Button> minusBtn;

  Ref<CardInfo> ci;
  int currentGrade = 0;
  int currentDetectedSkillCount = 0;

  // The skills that may appear at the grade, lower tiers first, in the table's order within a tier.
  static List<Ref<MasterTR>> SkillsOf(const Ref<CardInfo>& card, int grade);

  void Apply(const Ref<CardInfo>& card);
  void OnPlusBtnClicked();
  void OnMinusBtnClicked();
  void ShowClickedSkill(const Ref<MasterTR>& skill);

 protected:
  void OnCreate() override;

 private:
  void UpdateUI();
};

// The same skills as a table: tier, rareness and each one's chance among those that may appear at the grade.
class TRSkillChancePopup : public ScenePopupController {
 public:
  Handle<Label> title;
  // The table's four columns, a row a line.
  Handle<Label> nameColumn;
  Handle<Label> tierColumn;
  Handle<Label> rarenessColumn;
  Handle<Label> chanceColumn;
  List<Handle<Sprite>> stars;
  Color starOffColor{0.3f, 0.3f, 0.3f, 1};

  Ref<CardInfo> ci;  // a copy: the shown grade is its own
  int lastUpdateGrade = -1;

  struct Row {
    std::string name, tier, rareness, chance;
  };
  static List<Row> ChanceRows(const Ref<CardInfo>& card, int grade);

  void Apply(const Ref<CardInfo>& card);
  void AddGrade();
  void SubGrade();

 private:
  void UpdateUI();
  Map<int, List<Row>> dataListBuffer;
};

// Spends transcendence tickets on a hero: one lifts an untranscended hero to its top grade and level and transcends
// it; the other raises a transcended hero a transcendence grade.
class UseTRTicketPopup : public ScenePopupController {
 public:
  Handle<Label> cardName;
  Handle<Label> trTicketCount;
  Handle<Label> oldLv;
  Handle<Label> newLv;
  Handle<Node> curGrade;
  Handle<Node> nextGrade;

  Ref<UserInfo> user;
  Ref<CardInfo> ci;
  Callback yesAction;  // [no-reflect]
  int useCount = 0;
  bool evolveTicket = false;  // the transcendence evolve ticket

  void Apply(const Ref<UserInfo>& player, const Ref<CardInfo>& card, Callback yes);
  void Use();
};

class UseTREvolveTicketPopup : public UseTRTicketPopup {
 public:
  UseTREvolveTicketPopup() { evolveTicket = true; }
};
