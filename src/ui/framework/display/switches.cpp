/*
 * Turns one boolean into what the player sees: a sprite, label colours and a pair of node groups,
 * of which one is shown while the other is hidden. The toggle button redraws everything from
 * `isSelected` after a click, a toggle and each enabling, so a field changed directly shows only
 * after UpdateUI. The on/off widget draws once on creation and then only when its state differs.
 */
#include "ui/framework/display/switches.h"

#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

namespace {

constexpr float kFadeSeconds = 0.1f;

void ShowAll(const List<Handle<Node>>& nodes, bool show) {
  for (Handle<Node> node : nodes) node->SetActive(show);
}

}  // namespace

void ToggleBtnBase::OnClicked(bool select) {
  isSelected = select;
  UpdateUI();
}

void ToggleBtnBase::ToggleBtn() {
  isSelected = !isSelected;
  UpdateUI();
}

void ToggleBtnBase::SetLabelText(const std::string& text) {
  for (Handle<Label> label : labelList) label->SetText(text);
}

void ToggleBtnBase::UpdateUI() {
  if (button) button->SetSprite(isSelected ? selected : unSelected);
  if (changeLabelColor) {
    for (Handle<Label> label : labelList) {
      label->applyGradient = isSelected;
      label->color = isSelected ? selectedColor : unSelectedColor;
    }
  }
  ShowAll(Off, !isSelected);
  ShowAll(On, isSelected);
  if (!notiRoot) return;
  // A new parent alone could leave the badge at an offset; resetting the pose puts it at the new
  // parent's origin.
  notiRoot->SetParent(isSelected ? notiOnParent : notiOffParent);
  notiRoot->ResetLocalPose();
}

void ToggleBtnBase::ShowNoti(bool show, int number) {
  if (noti) noti->SetActive(show);
  // A number below 1 clears the text, so ShowNoti(true) gives a badge without a count.
  if (numNoti) numNoti->SetText(number < 1 ? "" : ToText(number));
}

void OnOffWidget::SetState(bool on) {
  // The exchange stores the new state before comparing the old one, so ShowState already reads the
  // new value.
  if (std::exchange(curState, on) != on) ShowState();
}

void OnOffWidget::ShowState() {
  ShowAll(onGroup, curState);
  ShowAll(offGroup, !curState);
}

void OnOffAlpha::Show() { Tween::Alpha(this, 1, kFadeSeconds); }
void OnOffAlpha::Hide() { Tween::Alpha(this, 0, kFadeSeconds); }
