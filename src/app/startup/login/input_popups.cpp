/*
 * Runs the pop-ups that take a login code, a coupon code or a mail address, and the one that waits
 * for a mail to be confirmed. The input pop-ups store their receiver and clear old text before
 * they open; OnChange then follows the typing, and OnSummit passes the input on through a callback
 * or a server call. The login code is special: its text input only catches characters, which move
 * at once into the label at focusIndex.
 */
#include "app/startup/login/input_popups.h"

#include "core/services/app_util.h"
#include "data/client/game_server_client.h"
#include "data/player/user_info.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kLiftedHeight = 202;
constexpr float kLiftSeconds = 0.15f;
constexpr float kConsentRowHeight = 27;

bool IsKorean() { return Localization::Language() == "Korean"; }

}  // namespace

std::string TypingPopup::TrimmedInput() const { return Text::Trim(inputBox->GetText()); }

// Compares the focus with the last known state, so the tween starts once per change and not on
// each frame. The targets are absolute heights, so quick changes cannot add up.
void TypingPopup::OnFrame() {
  if (inputBox->IsFocused() == isSelected) return;
  isSelected = !isSelected;
  Tween::MoveY(board, isSelected ? kLiftedHeight : 0, kLiftSeconds);
}

bool BackspaceWatcher::OnKey(Key key) {
  if (key != Key::Backspace) return false;
  onBackspace();
  return true;
}

void InputAuthCode::OnCreate() {
  PopupController::OnCreate();
  if (mobileIcon) mobileIcon->SetActive(false);
  if (steamIcon) steamIcon->SetActive(true);
  desc->SetTextKey("LABEL_REQ_AUTH_CODE_DESC_STEAM");
}

void InputAuthCode::OnEnable() {
  PopupController::OnEnable();
  SelectInput();
}

void InputAuthCode::Open(const PopupListener& listener, std::function<void(const std::string&)> onCode) {
  callback = std::move(onCode);
  Empty();
  Open(listener);
}

void InputAuthCode::ResetInput() {
  Empty();
  SelectInput();
}

void InputAuthCode::Empty() {
  inputBox->SetText("", false);
  for (const Handle<Label>& box : labels) box->SetText("");
  MoveFocus(0);
}

void InputAuthCode::MoveFocus(int index) {
  // The index must be a valid one, so there has to be at least one label even for Empty.
  focusIndex = index;
  focus->SetParent(labels[index], Keep::LocalPose);
}

void InputAuthCode::SelectInput() {
  if (IsOpen()) inputBox->SetFocused(true);
}

// Moves the typed text into the current box and empties the input for the next character. With
// four boxes, filling box 3 raises focusIndex to 4 and submits the code; further typing is dropped
// until the focus moves back.
void InputAuthCode::OnChange() {
  const std::string typed = Text::ToUpper(TrimmedInput());
  if (typed.empty()) return;
  inputBox->SetText("", false);
  if (!labels.HasIndex(focusIndex)) return;
  labels[focusIndex]->SetText(typed);
  if (++focusIndex == labels.Count()) return OnSummit();
  MoveFocus(focusIndex);
}

void InputAuthCode::OnSummit() {
  const std::string code = Text::Join(labels.Select([](const Handle<Label>& box) { return box->GetText(); }), "");
  if (code.empty()) return;
  inputBox->SetFocused(false);
  callback(code);
}

// A filled box is cleared together with those after it, so that no gap is left. On an empty box,
// or past the last one, the focus steps back first: with four boxes filled, focusIndex is 4 and
// one press clears box 3.
void InputAuthCode::OnBackspace() {
  if (labels.HasIndex(focusIndex) && !labels[focusIndex]->GetText().empty()) {
    for (int index = focusIndex; index < labels.Count(); ++index) labels[index]->SetText("");
  } else if (focusIndex >= 1) {
    MoveFocus(focusIndex - 1);
    labels[focusIndex]->SetText("");
  }
}

void InputAuthCode::OnPressInputBox(int index) {
  // Boxes must be filled in order. After two characters, boxes 0 to 2 can be chosen, but 3 cannot,
  // as both it and box 2 are empty.
  const bool leavesGap = index > 0 && labels[index]->GetText().empty() && labels[index - 1]->GetText().empty();
  if (!leavesGap) MoveFocus(index);
  AfterFrames(1, &InputAuthCode::SelectInput);
}

void InputCouponCode::Open(const Handle<ScenePopupController>& screen, const Ref<UserInfo>& player) {
  user = player;
  listener = screen;
  inputBox->SetText("", false);
  // Called by hand so that the button is disabled for the emptied input.
  OnChange();
  Open(screen);
}

void InputCouponCode::OnChange() { okBtn->SetInteractable(!TrimmedInput().empty()); }

void InputCouponCode::OnSummit() {
  const std::string code = TrimmedInput();
  if (code.empty()) return;
  Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ReqCouponCodeReward", {{"CouponCode", code}}, Bind(&InputCouponCode::OnReply));
}

void InputCouponCode::OnReply(const CloudResult& result) {
  Send(EPopupMsg::WaitBoxOff);
  if (result.failed) return Send(EPopupMsg::RequireToastMsg, {GetLocalStr(result.error)});
  // A call that went through can still carry a refusal. Error is the key of a text, and Params, if
  // present, fills its placeholders.
  if (result.reply.Contains("Error")) {
    const std::string text = GetLocalStr(result.reply["Error"].ToString());
    if (!result.reply.Contains("Params")) return Send(EPopupMsg::RequireToastMsg, {text});
    std::vector<Value> arguments;
    for (const Value& argument : result.reply["Params"].AsList()) arguments.push_back(argument);
    return Send(EPopupMsg::RequireToastMsg, {FormatList(text, arguments)});
  }
  if (!listener) return;
  // Kept in a local because it is needed after Close, and again by the announcement. The reward
  // routine runs on the screen for the same reason, not on this pop-up.
  const Ref<IPopupMsgListener> opener = father;
  Close();
  const auto announce = [opener] { opener->OnMessage({}, EPopupMsg::NewUserInfoReceived, {}); };
  listener->StartRoutine(ClientUtil::ShowRewardPopup(opener, result.reply["Rewards"].AsList(), "", "", announce));
}

void InputEmailAddress::Open(const PopupListener& listener, std::function<void(const std::string&)> onAddress) {
  callback = std::move(onAddress);
  inputBox->SetText("", false);
  OnChange();
  agreeForKoreaRoot->SetActive(IsKorean());
  agreeForKorea->SetActive(false);
  // The flag outlives a closing, so the board grows by one row the first time and not again on
  // later openings.
  if (IsKorean() && !std::exchange(expanded, true)) board->SetHeight(board->Height() + kConsentRowHeight);
  Open(listener);
}

void InputEmailAddress::OnChange() { okBtn->SetInteractable(ClientUtil::IsValidEmail(TrimmedInput())); }

void InputEmailAddress::OnSummit() {
  const std::string address = TrimmedInput();
  if (address.empty() || !ClientUtil::IsValidEmail(address)) return;
  if (IsKorean() && !agreeForKorea->IsActive()) {
    return ClientUtil::ShowPopupBox(GetLocalStr("CHECK_REQUIRED_ITEM"), this);
  }
  callback(address);
}

void WaitEmailAuth::Open(const PopupListener& listener, const std::string& address, Callback onConfirmed) {
  action = std::move(onConfirmed);
  desc->SetText(GetLocalStr("POPUP_EMAIL_AUTH_DESC", false, address));
  waiting = true;
  Open(listener);
}

void WaitEmailAuth::OK() {
  // Must come before the action: a login that succeeds asks this pop-up to close, and ReqClose
  // would put the cancel question instead if it were still waiting.
  waiting = false;
  action();
}

void WaitEmailAuth::ReqClose() { waiting ? ClosePopup() : PopupController::ReqClose(); }

void WaitEmailAuth::ClosePopup() {
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("POPUP_EMAIL_AUTH_CANCEL"), this, BindWeak([this] {
                                  waiting = false;
                                  ReqClose();
                                }));
}

void WaitEmailAuth::Close() {
  PopupController::Close();
  GameServerClient::Instance().linkUsername.clear();
  GameServerClient::Instance().linkPassword.clear();
}
