#pragma once

#include "platform/scene/node.h"
#include "platform/scene/routine.h"
#include "ui/framework/scene_popup_controller.h"

class Column;
class Grid;
class Label;
class ScrollView;
class SkillBox;
class UIListItemTRSkillSimpleViewer;
struct CardInfo;
struct MasterTR;

// The transcendence skills that can appear for a card at its grade, from which the player picks its guarantee skill
// or its targets for the automatic change. The picks go back when it closes; it calls the server itself for nothing.
class TRSkillSelectPopup : public ScenePopupController {
 public:
  enum class TRSkillSelectUIState { GuaranteeSkill = 0, AutoTargetSkill = 1 };

  Handle<ScrollView> scrollView;
  Handle<Label> cardName;
  Handle<Grid> starGrid;  // the card's transcendence grade
  Handle<Node> exclusiveSkillRoot;
  Handle<Grid> exclusiveSkillUIList;
  Handle<Grid> skillUIList;
  Handle<Grid> selectedSkillUIList;
  Handle<UIListItemTRSkillSimpleViewer> rowTemplate;
  Handle<Node> guaranteeSkillUI;
  Handle<Node> trSkillAutoChangeUIRoot;
  Handle<SkillBox> skillBox;  // the held skill's details

  Ref<CardInfo> ci;
  int maxSelectCount = 1;
  List<int> selectedTRSkillList;
  std::function<void(List<int>)> onSelectEndAction;  // [no-reflect]
  Map<int, Handle<UIListItemTRSkillSimpleViewer>> allTRSkillIconDic;
  float showSkillBoxTime = 0.2f;  // a hold shorter than this is a tap, and shows nothing

  void Apply(const Ref<CardInfo>& card, int maxCount, bool showCount, std::function<void(List<int>)> onEnd);
  void SetUI(TRSkillSelectUIState state);
  void SetSelectSkill(const List<int>& ids);
  void SetTextBlocker(const List<int>& ids, Callback onBlocked);
  void Toggle(const Ref<MasterTR>& skill);
  void OnSlotClicked(int slot);
  void UpdateSkillViewer(const Handle<UIListItemTRSkillSimpleViewer>& row);
  void ShowClickedSkill(const Handle<UIListItemTRSkillSimpleViewer>& row);
  void OffSkillBox();
  void Close() override;

 protected:
  void OnCreate() override;

 private:
  void UpdateUI();
  void FillSlots();
  Handle<UIListItemTRSkillSimpleViewer> MakeRow(const Handle<Grid>& parent, const Ref<MasterTR>& skill);
  Routine ShowSkillBox(Handle<UIListItemTRSkillSimpleViewer> row);
  List<Handle<UIListItemTRSkillSimpleViewer>> slots;
  RoutineHandle showSkillBoxCor;
};
