/*
 * Runs the message and question boxes: the setters store texts and actions, and closing delivers
 * the answer. In OkPopupBox and YesNoPopupBox the result goes out from Close, so the buttons
 * merely lead there and other ways of closing give an answer too. OkScrollPopupBox leaves Close
 * alone and runs its action from the button.
 */
#include "ui/framework/boxes/popup_boxes.h"

#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"

namespace {

// By value, since the action may replace itself.
void Run(Callback action) {
  if (action) action();
}

}  // namespace

void OkPopupBox::OnCreate() { tooltipBtnRoot->SetActive(false); }

void OkPopupBox::SetText(const std::string& text, Callback action) {
  okAction = std::move(action);
  // The text is repaired before it is cut, and the limit counts UTF-16 units: an emoji outside the
  // basic plane uses 2 of the 1500.
  label->SetText(Text::Utf16Substring(Text::Repair(text), 0, kLongestText));
}

void OkPopupBox::SetAlignment(TextAlignment alignment) { label->alignment = alignment; }

void OkPopupBox::SetTooltip(const std::string& buttonText, Callback action) {
  tooltipBtnRoot->SetActive(true);
  tooltipBtnText->SetText(buttonText);
  tooltipClicked = std::move(action);
}

void OkPopupBox::TooltipClicked() { Run(tooltipClicked); }

void OkPopupBox::Close() {
  // With NeverClose the box stays and okAction is kept, so the next press runs it again. Otherwise
  // the box closes first, and the action may then open another.
  if (!NeverClose) ScenePopupController::Close();
  Run(okAction);
}

void OkScrollPopupBox::SetText(const std::string& text, Callback action) {
  label->SetText(text);
  okAction = std::move(action);
  After(0.01f, [this] { scrollView->ResetPosition(); });
}

// The scroll view is anchored to the box, and so follows.
void OkScrollPopupBox::SetHeight(int height) { innerBox->SetHeight(height); }

void OkScrollPopupBox::OnOkay() {
  // The action runs while the box is still open, the reverse of the order in OkPopupBox::Close.
  Run(okAction);
  Close();
}

void YesNoPopupBox::OnCreate() {
  if (tooltipBtnRoot) tooltipBtnRoot->SetActive(false);
}

void YesNoPopupBox::Apply(const std::string& text) { desc->SetText(text); }

void YesNoPopupBox::Apply(const std::string& text, Callback yes, Callback no) {
  yesAction = std::move(yes);
  noAction = std::move(no);
  Apply(text);
}

void YesNoPopupBox::SetAlignment(TextAlignment alignment) { desc->alignment = alignment; }

void YesNoPopupBox::SetTooltip(const std::string& buttonText, Callback action) {
  if (!tooltipBtnRoot) return;
  tooltipBtnRoot->SetActive(true);
  tooltipBtnText->SetText(buttonText);
  tooltipClicked = std::move(action);
}

void YesNoPopupBox::SetYesText(const std::string& key) { yesBtnText->SetTextKey(key); }

void YesNoPopupBox::SetNoText(const std::string& key) { noBtnText->SetTextKey(key); }

void YesNoPopupBox::TooltipClicked() { Run(tooltipClicked); }

void YesNoPopupBox::OnYesClicked() {
  yesClicked = true;
  Close();
}

void YesNoPopupBox::Close() {
  ScenePopupController::Close();
  // The father hears the answer before the action runs. yesClicked is true only after
  // OnYesClicked, so a plain Close counts as a no.
  SendToFather(EPopupMsg::YesNoResponse, {yesClicked});
  Run(yesClicked ? yesAction : noAction);
}

void YesNoWithCheckPopupBox::Apply(const std::string& text, Callback yes, Callback no,
                                   std::function<void(bool)> checkAction, bool firstCheck) {
  Apply(text, std::move(yes), std::move(no));
  SetCheckAction(std::move(checkAction), firstCheck);
}

void YesNoWithCheckPopupBox::SetCheckAction(std::function<void(bool)> action, bool check) {
  checkA = std::move(action);
  if (checkObj) checkObj->SetActive(check);
}

void YesNoWithCheckPopupBox::SetCheckText(const std::string& key) { checkText->SetTextKey(key); }

void YesNoWithCheckPopupBox::ToggleCheck() {
  if (!checkObj) return;
  checkObj->SetActive(!checkObj->IsActive());
  if (checkA) checkA(checkObj->IsActive());
}

void YesNoWithCheckPopupBox::Close() {
  YesNoPopupBox::Close();
  // Runs after the no action: ticking and then refusing gives checkA(true), noAction,
  // checkA(false). After a yes the last toggle stands.
  if (!yesClicked && checkA) checkA(false);
}
