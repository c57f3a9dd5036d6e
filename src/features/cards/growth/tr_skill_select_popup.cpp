/*
 * Lets the player pick up to maxSelectCount transcendence skills from those on offer at the hero's
 * grade. Apply builds one row per skill, indexed by ID in allTRSkillIconDic, and a line of slots;
 * selectedTRSkillList is the one record of the choice. Clicks on rows and slots edit that list,
 * then UpdateSkillViewer refreshes the row's mark and FillSlots redraws the slots from it. The
 * choice reaches the caller only in Close. Apply must run before SetSelectSkill and
 * SetTextBlocker, which look up the rows it makes.
 */
#include "features/cards/growth/tr_skill_select_popup.h"

#include "battle/model/card_info.h"
#include "data/master/const_value.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "features/cards/growth/transcendence_menu.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/skill_box.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

void TRSkillSelectPopup::OnCreate() {
  ScenePopupController::OnCreate();
  rowTemplate->GetNode()->SetActive(false);
  skillBox->GetNode()->SetActive(false);
}

void TRSkillSelectPopup::Apply(const Ref<CardInfo>& card, int maxCount, bool, std::function<void(List<int>)> onEnd) {
  ci = card;
  maxSelectCount = maxCount;
  onSelectEndAction = std::move(onEnd);
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Ref<Object>(this)});
  cardName->SetText(card->GetCharacterName());
  UpdateUI();
}

Handle<UIListItemTRSkillSimpleViewer> TRSkillSelectPopup::MakeRow(const Handle<Grid>& parent,
                                                                  const Ref<MasterTR>& skill) {
  const Handle<UIListItemTRSkillSimpleViewer> row = Instantiate(rowTemplate, parent);
  row->GetNode()->SetActive(true);
  row->Apply(skill);
  if (skill) row->GetNode()->SetName("trSkill" + ToText(skill->ID));
  return row;
}

// Rows and slots are made new on each call and slots are appended, so this is meant to run once
// for a popup.
void TRSkillSelectPopup::UpdateUI() {
  const int grade = std::max(ci->TrGrade, 0);
  MenuCardViewer::SetCardGrade(grade, grade, true, starGrid);
  const List<Ref<MasterTR>> skills = TrSkillsOffered(ci, grade);
  const List<Ref<MasterTR>> exclusive = skills.Where([](const auto& row) { return row->ExclusiveSkill; });
  const List<Ref<MasterTR>> ordinary = skills.Where([](const auto& row) { return !row->ExclusiveSkill; });
  exclusiveSkillRoot->SetActive(!exclusive.Empty());
  allTRSkillIconDic.Clear();
  for (const auto& [list, rows] : {std::pair{exclusiveSkillUIList, exclusive}, {skillUIList, ordinary}}) {
    for (const Ref<MasterTR>& skill : rows) {
      const Handle<UIListItemTRSkillSimpleViewer> row = MakeRow(list, skill);
      allTRSkillIconDic.Set(skill->ID, row);
      row->SetOnSelectAction(BindWeak([this, skill] { Toggle(skill); }));
    }
    list->Reposition();
  }
  for (int i = 0; i < maxSelectCount; ++i) {
    const Handle<UIListItemTRSkillSimpleViewer> slot = MakeRow(selectedSkillUIList, nullptr);
    slot->GetNode()->SetName("slot" + ToText(i));
    slot->SetOnSelectAction(BindWeak([this, i] { OnSlotClicked(i); }));
    slots.Add(slot);
  }
  FillSlots();
  scrollView->ResetPosition();
}

void TRSkillSelectPopup::FillSlots() {
  const List<Ref<MasterTR>> rows = TranscendenceMenu::GetTRSkillArray(selectedTRSkillList, maxSelectCount);
  // Places beyond the chosen skills get a null skill, which shows the slot as empty.
  for (int i = 0; i < slots.Count(); ++i) slots[i]->Apply(rows.GetOr(i));
  selectedSkillUIList->Reposition();
}

void TRSkillSelectPopup::SetUI(TRSkillSelectUIState state) {
  guaranteeSkillUI->SetActive(state == TRSkillSelectUIState::GuaranteeSkill);
  trSkillAutoChangeUIRoot->SetActive(state == TRSkillSelectUIState::AutoTargetSkill);
}

void TRSkillSelectPopup::SetSelectSkill(const List<int>& ids) {
  selectedTRSkillList.Clear();
  for (const int id : ids) {
    // IDs not on offer at this grade are dropped, so a saved choice may come back shorter.
    if (!allTRSkillIconDic.Contains(id)) continue;
    selectedTRSkillList.Add(id);
    UpdateSkillViewer(allTRSkillIconDic[id]);
  }
  FillSlots();
}

void TRSkillSelectPopup::SetTextBlocker(const List<int>& ids, Callback onBlocked) {
  for (const int id : ids) {
    if (!allTRSkillIconDic.Contains(id)) continue;
    const auto& row = allTRSkillIconDic[id];
    row->SetTextBlocker(true);
    // This replaces the Toggle action set in UpdateUI, so a click on a blocked row no longer
    // changes the choice. With no callback given, the row still toggles.
    if (onBlocked) row->SetOnSelectAction(onBlocked);
  }
}

// A removed skill leaves -1 in its place so that the others keep their slots. With a limit of 3,
// dropping 12 from 11, 12, 13 leaves 11, -1, 13, and choosing 14 then gives 11, 14, 13. The test
// for a hole must come before the test for a full list, since a list with holes still counts 3
// entries.
void TRSkillSelectPopup::Toggle(const Ref<MasterTR>& skill) {
  const Handle<UIListItemTRSkillSimpleViewer> clicked = allTRSkillIconDic.GetOr(skill->ID);
  if (const int at = selectedTRSkillList.IndexOf(skill->ID); at >= 0) {
    selectedTRSkillList[at] = -1;
  } else if (maxSelectCount == 1 && !selectedTRSkillList.Empty()) {
    // With a limit of one, a new pick replaces the old without a toast. The old value may be -1
    // after a removal, hence the lookup before its row is refreshed.
    const int replaced = selectedTRSkillList[0];
    selectedTRSkillList[0] = skill->ID;
    if (allTRSkillIconDic.Contains(replaced)) UpdateSkillViewer(allTRSkillIconDic[replaced]);
  } else if (maxSelectCount > 1 && selectedTRSkillList.Contains(-1)) {
    selectedTRSkillList[selectedTRSkillList.IndexOf(-1)] = skill->ID;
  } else if (maxSelectCount > 1 && selectedTRSkillList.Count() >= maxSelectCount) {
    Toast(GetLocalStr("TOAST_TRSKILL_SELECT_LIMIT", false, maxSelectCount));
  } else {
    selectedTRSkillList.Add(skill->ID);
  }
  if (clicked) UpdateSkillViewer(clicked);
  FillSlots();
}

void TRSkillSelectPopup::OnSlotClicked(int slot) {
  const Handle<UIListItemTRSkillSimpleViewer>& row = slots[slot];
  if (row->IsEmpty()) return Toast(GetLocalStr("TOAST_DESC_SELECT_SKILL"));
  // The ID is copied out first because FillSlots applies new data to this same slot.
  const int id = row->Data->ID;
  if (const int at = selectedTRSkillList.IndexOf(id); at >= 0) selectedTRSkillList[at] = -1;
  if (allTRSkillIconDic.Contains(id)) UpdateSkillViewer(allTRSkillIconDic[id]);
  FillSlots();
}

void TRSkillSelectPopup::UpdateSkillViewer(const Handle<UIListItemTRSkillSimpleViewer>& row) {
  if (!row || row->IsEmpty()) return;
  row->SetSelected(selectedTRSkillList.Contains(row->Data->ID));
}

void TRSkillSelectPopup::ShowClickedSkill(const Handle<UIListItemTRSkillSimpleViewer>& row) {
  // A new press cancels the wait of the one before, so one box at most is pending.
  showSkillBoxCor.Stop();
  if (row && !row->IsEmpty()) showSkillBoxCor = StartRoutine(ShowSkillBox(row));
}

Routine TRSkillSelectPopup::ShowSkillBox(Handle<UIListItemTRSkillSimpleViewer> row) {
  co_await Seconds(showSkillBoxTime);
  // The row may have been destroyed during the wait.
  if (!row) co_return;
  skillBox->GetNode()->SetWorldPosition({0, row->GetNode()->WorldPosition().y, 0});
  skillBox->Apply(row->Data, true);
  skillBox->GetNode()->SetActive(true);
}

void TRSkillSelectPopup::OffSkillBox() {
  // A press released before showSkillBoxTime has passed must stop the wait too, or the box would
  // open after the release.
  showSkillBoxCor.Stop();
  skillBox->GetNode()->SetActive(false);
}

void TRSkillSelectPopup::Close() {
  if (onSelectEndAction) {
    // The action is moved out and cleared before it is called, so a second Close, even one made
    // from inside it, does not report twice.
    const auto done = std::move(onSelectEndAction);
    onSelectEndAction = {};
    // Holes are left out: 11, -1, 13 is reported as 11, 13, and no choice as an empty list.
    done(selectedTRSkillList.Where([](int id) { return id >= 0; }));
  }
  ScenePopupController::Close();
}
