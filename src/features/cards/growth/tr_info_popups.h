#pragma once

#include "platform/scene/node.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class UIList;
class UIListItemTRSkillSimpleViewer;
class Grid;
class Label;
class Picture;
class ScrollView;
class SkillBox;
class Sprite;
struct CardInfo;
struct MasterTR;
struct UserInfo;

class TrSkillPopup;

// One skill of the skill list: lit when the player has seen it, dark when not. Held down, it shows its skill's box.
class TrSkillSimpleViewer : public Component {
 public:
  Handle<Picture> icon;
  Handle<Sprite> background;
  Handle<Node> selectedMark;  // [optional]
  Color DarkGray{0.2f, 0.2f, 0.2f, 1};

  Ref<MasterTR> trSkill;
  int index = -1;
  bool isDetected = false;
  Handle<TrSkillPopup> mom;  // [optional] until the list makes it

  void Apply(const Ref<MasterTR>& skill, int idx);
  void OnClicked();  // the press
  void OnReleased();

 protected:
  void OnDisable() override { isDetected = false; }
};

// The transcendence skills that can appear for a hero at a grade, from 0 to 5, as icons: those the player has seen
// lit, the others dark; a held icon shows its skill.
class TrSkillPopup : public ScenePopupController {
 public:
  static constexpr int kTopGrade = 5;

  Handle<Label> cardName;         // [optional]
  Handle<Label> countSkill;       // [optional]
  Handle<Grid> grid;              // [optional]
  Handle<Grid> exclusiveGrid;     // [optional]
  Handle<ScrollView> scrollView;  // [optional]
  Handle<Node> exclusiveSkillRoot;
  Handle<TrSkillSimpleViewer> iconTemplate;
  Handle<SkillBox> skillBox;
  List<Handle<Sprite>> stars;
  Handle<Button> plusBtn;
  Handle<Button> minusBtn;

  Ref<CardInfo> ci;
  int currentGrade = 0;
  int currentDetectedSkillCount = 0;
  // Made as the grades are shown and dropped when the list is hidden; the icons are kept and reused by place.
  Map<int, List<Ref<MasterTR>>> skillListBuffer;
  List<Handle<TrSkillSimpleViewer>> trSkillViewerList;
  List<Handle<TrSkillSimpleViewer>> trExclusiveSkillViewerList;

  void Apply(const Ref<CardInfo>& card);
  void OnPlusBtnClicked();
  void OnMinusBtnClicked();
  const List<Ref<MasterTR>>& GetTrSkillsInBuffer();
  // The box at the height of the held icon, with the skill's whole text whether it was seen or not.
  void ShowClickedSkill(const Ref<MasterTR>& skill, const Handle<Node>& pressed, bool detected);
  void OffSkillBox();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void UpdateUI();
  void ShowIcons(const List<Ref<MasterTR>>& skills, const Handle<Grid>& parent,
                 List<Handle<TrSkillSimpleViewer>>& viewers);
};

// The same skills as a table: tier, rareness and each one's chance among those that may appear at the grade.
class TRSkillChancePopup : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<UIList> chanceUIList;  // a row of four texts for each skill
  Handle<ScrollView> scrollView;
  List<Handle<Sprite>> stars;
  Color starOffColor{0.3f, 0.3f, 0.3f, 1};

  Ref<CardInfo> ci;  // a copy: the shown grade is its own
  int lastUpdateGrade = -1;

  struct Row {
    std::string name, tier, rareness, chance;
  };
  static List<Row> GetTrSkillChanceData(const Ref<CardInfo>& card, int grade);

  void Apply(const Ref<CardInfo>& card);
  void AddGrade();
  void SubGrade();

 private:
  void UpdateUI();
  Map<int, List<Row>> dataListBuffer;
};

// Spends transcendence tickets on a hero: one lifts an untranscended hero to its top grade and level and transcends
// it; the other raises a transcended hero a transcendence grade.
class TicketUsePopup : public ScenePopupController {
 public:
  Handle<Label> cardName;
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

 protected:
  // The label that reads what the use costs: each box binds its own.
  virtual Handle<Label> RequirementLabel() = 0;
};

class UseTRTicketPopup : public TicketUsePopup {
 public:
  Handle<Label> trTicketCount;

 protected:
  Handle<Label> RequirementLabel() override { return trTicketCount; }
};

class UseTREvolveTicketPopup : public TicketUsePopup {
 public:
  Handle<Label> trEvolveTicketCount;

  UseTREvolveTicketPopup() { evolveTicket = true; }

 protected:
  Handle<Label> RequirementLabel() override { return trEvolveTicketCount; }
};
