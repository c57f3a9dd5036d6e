/*
 * Numbers a group's buttons on first use and keeps at most one of them marked. A button passes its
 * choice to the group, which clears the old mark and sets the new one.
 */
#include "ui/framework/parts/radio_buttons.h"

#include "platform/widgets/controls.h"

void UIRadioButton::Init(const Handle<UIRadioButtonGroup>& group, int index) {
  mom = group;
  idx = index;
  SetState(false);
  SetEnable(true);
}

void UIRadioButton::SetEnable(bool enabled) {
  if (button) button->SetInteractable(enabled);
}

void UIRadioButton::Select() {
  // If the group has not gathered its buttons yet, this runs Init on them, which sets the `mom`
  // and `idx` used next.
  if (!mom) GetInParents<UIRadioButtonGroup>()->Buttons();
  mom->Select(idx);
}

const List<Handle<UIRadioButton>>& UIRadioButtonGroup::Buttons() {
  if (buttons.Empty()) {
    buttons = GetAllInChildren<UIRadioButton>(Search::WithInactive);
    for (int i = 0; i < buttons.Count(); ++i) buttons[i]->Init(this, i);
  }
  return buttons;
}

void UIRadioButtonGroup::Select(int idx) {
  // `Buttons()` must come first: it fills the list that the lines below index directly.
  if (!Buttons().HasIndex(idx) || idx == selectedIdx) return;
  if (selectedIdx >= 0) buttons[selectedIdx]->SetState(false);
  selectedIdx = idx;
  buttons[idx]->SetState(true);
}

void UIRadioButtonGroup::DeselectAll() {
  for (const Handle<UIRadioButton>& button : Buttons()) button->SetState(false);
  selectedIdx = -1;
}

int UIRadioButtonGroup::GetSelectedIdx() {
  Buttons();
  return selectedIdx;
}

void UIRadioButtonGroup::SetEnable(const List<int>& idxs) {
  for (const Handle<UIRadioButton>& button : Buttons()) button->SetEnable(idxs.Contains(button->idx));
}
