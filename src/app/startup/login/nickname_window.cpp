/*
 * Lets the player pick a nickname and asks the server to store it. Init settles whether the change
 * is free, and that one flag then decides which button shows, whether the window can be cancelled
 * and whether the gems are checked before the request. OnChange keeps the buttons in step with the
 * typed text, and OnSummit takes their state as its first gate. A successful reply closes the
 * window and passes the news to its father.
 */
#include "app/startup/login/nickname_window.h"

#include "core/forbidden_words.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

void NicknameWindow::Init(const Ref<UserInfo>& player, Callback closed) {
  user = player;
  onClose = std::move(closed);
  nameInput->SetText(user->GetNickname(), false);
  // The raw Nickname is what counts as chosen or not: "Ann#12" makes the change a paid one, while
  // plain "Ann" leaves it free.
  freeChange = Text::Trim(user->GetNickname()).empty() || !Text::Contains(user->Nickname, "#");
  cancelBtn->SetInteractable(!freeChange);
  okBtn->SetActive(freeChange);
  okCashBtn->SetActive(!freeChange);
  price->SetText(ToText(MasterTable::Const()->NicknameChangePrice));
  OnChange();
}

void NicknameWindow::OnChange() {
  if (!user) return;
  const std::string name = Text::Trim(nameInput->GetText());
  okBtn->SetInteractable(!name.empty());
  // A paid change to the present name is refused, so no gems go on nothing; a free one may confirm
  // the name already filled in.
  okCashBtn->SetInteractable(!name.empty() && (freeChange || name != user->GetNickname()));
}

void NicknameWindow::OnSummit() {
  const std::string typed = nameInput->GetText();
  const std::string name = Text::Trim(typed);
  if (name.empty() || !(freeChange ? okBtn : okCashBtn)->IsInteractable()) return;
  if (IncludeEmoji(name) || typed.find_first_of(INVALID_CHARS) != std::string::npos) {
    return Toast(GetLocalStr("TOAST_INVALID_NICKNAME"));
  }
  if (ClientUtil::ContainsForbiddenWord(typed, ClientUtil::ForbiddenWordType::Name)) {
    return Toast(GetLocalStr("TOAST_CONTAINS_FORBIDDEN_WORD"));
  }
  if (!freeChange && !user->OnUsing("Cash", MasterTable::Const()->NicknameChangePrice, {.listener = this})) return;
  GameServerClient::Instance().CallCloudFunc("SetNickname", Bind(&NicknameWindow::OnReply), {{"Nickname", name}});
}

void NicknameWindow::OnReply(bool success, Dict& reply) {
  if (!success) {
    if (reply.Contains("ErrNo")) ClientUtil::ShowPopupBox(GetLocalStr(reply["ErrNo"].ToString()), this);
    return;
  }
  // The scene may have closed while the reply was on its way, and a second Close would run onClose
  // again.
  if (!sceneClosed) Close();
  if (!freeChange) Toast(GetLocalStr("TOAST_CHANGE_NICKNAME"));
  if (!father) return;
  SendToFather(EPopupMsg::NewUserInfoReceived);
  SendToFather(EPopupMsg::SendToChatRoom, {"NicknameChanged", user->Nickname});
  SendToFather(EPopupMsg::ShowLeftSideButton, {true});
}

void NicknameWindow::Close() {
  ScenePopupController::Close();
  if (onClose) onClose();
}

bool NicknameWindow::CanClose() { return cancelBtn->IsInteractable(); }

bool NicknameWindow::IncludeEmoji(std::string_view text) {
  // U+1F600 is above the limit and counts; U+2764, a heart inside the basic plane, does not.
  return std::ranges::any_of(Text::ToCodePoints(text), [](char32_t letter) { return letter > 0xFFFF; });
}
