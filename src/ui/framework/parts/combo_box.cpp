/*
 * Opens and closes a drop-down and keeps the header and the highlight on the chosen option. A
 * click stores the index, tells the listeners, moves the highlight and closes the panel. While
 * open, a named routine watches for taps elsewhere, and Close stops it by that name.
 */
#include "ui/framework/parts/combo_box.h"

#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/panel.h"

namespace {

constexpr float kOpenSeconds = 0.1f;

}  // namespace

void ComboBox::OnCreate() {
  // Without an `all` node, kAll would leave SelectedOption with nothing to return.
  if (!all && selectedIndex == kAll) selectedIndex = 0;
}

void ComboBox::OnFirstFrame() {
  // A box whose options its owner makes later is initialised by that owner.
  if (selectedIndex == kAll || selectedIndex < grid->GetNode()->ChildCount()) Init(selectedIndex);
  Close();
}

Handle<Node> ComboBox::SelectedOption() const {
  return selectedIndex == kAll ? all : grid->GetNode()->Child(selectedIndex);
}

void ComboBox::Init(int index) {
  selectedIndex = index;
  selectedHighlight->GetNode()->SetParent(SelectedOption(), Keep::LocalPose);
  selectedHighlight->GetNode()->ResetLocalPose();
  UpdateSelected();
}

void ComboBox::UpdateSelected() {
  const std::string text = SelectedOption()->GetInChildren<Label>(Search::WithInactive)->GetText();
  selected->SetText(text);
  selectedHighlight->SetText(text);
}

void ComboBox::Open() {
  mIsOpen = true;
  StartRoutine(CloseOnOutsideTap(), "CloseOnOutsideTap");
  arrow->SetLocalEuler({0, 0, 180});
  dropDownPanel->SetActive(true);
  UpdateSelected();

  // The background grows behind the options.
  dropDownPanel->UpdateLayout();
  const float fitting = Widget::BoundsOf(grid, dropDownPanel).value_or(Rect{}).Bottom();
  // With the panel's top at 20 and the lowest option's bottom at -220, the background grows to
  // 240.
  const float height = dropDownHeight > 0 ? dropDownHeight : dropDownPanel->LocalRect().Top() - fitting;
  const Tween growth =
      Tween::Number(this, 0, height, kOpenSeconds, [this](float now) { dropDownBack->SetHeight(now); });
  if (!animCurve.IsEmpty()) growth.Eased(animCurve);
}

void ComboBox::Close() {
  mIsOpen = false;
  StopRoutine("CloseOnOutsideTap");
  dropDownPanel->SetActive(false);
  arrow->SetLocalEuler({});
}

void ComboBox::Toggle() { dropDownPanel->IsActive() ? Close() : Open(); }

void ComboBox::OnClick(const Handle<Node>& option) {
  selectedIndex = option == all ? kAll : option->SiblingIndex();
  // The index is stored first, so listeners that ask for it get the new one. Choosing the same
  // option again signals too.
  onValueChanged(selectedIndex);
  Init(selectedIndex);
  Close();
}

Routine ComboBox::CloseOnOutsideTap() {
  co_await Seconds(kOpenSeconds);  // not the tap that opened it
  // Taps inside this box, or on nothing selectable, leave it open.
  co_await Until([this] {
    const Handle<Node> touched = Input::Selected();
    return Input::WentDown() && touched && touched->GetInParents<ComboBox>() != this;
  });
  Close();
}
