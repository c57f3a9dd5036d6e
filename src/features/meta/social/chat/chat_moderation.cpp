/*
 * Fills the ban list and the report pop-up and makes their server calls. A ban row hands its tap
 * to the list, which asks for a yes, calls the server and, only on success, drops the row and has
 * the world chat rebuild its lines. The report pop-up takes two selections from the chat's lines:
 * the speaker's own lines to show, and a slice around the reported one to send. A refusal from the
 * server comes up as a toast in both.
 */
#include "features/meta/social/chat/chat_moderation.h"

#include "core/json_binding.h"
#include "data/player/chat_info.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/meta/social/chat/channel_chat.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"

// ---- The ban list ----

void UIListItemBanUser::Apply(const Ref<BanUserInfo>& ban) {
  UIListItem::Apply(ban);
  nickname->SetText(ban ? ban->Nickname : "");
}

void UIListItemBanUser::OnUnban() {
  // The listener is the list that passed itself to Apply in Init; under another kind of listener
  // the tap does nothing.
  if (const Handle<ChatBanUsers> list = listener.As<ChatBanUsers>()) list->RemoveBanUser(this);
}

void ChatBanUsers::Init(const Ref<UserInfo>& player, const Handle<ChannelChat>& chat) {
  user = player;
  channelChat = chat;
  banList->Apply(user->BanUsers, user, this);
}

void ChatBanUsers::RemoveBanUser(const Handle<UIListItemBanUser>& row) {
  if (!row || !row->data) return;
  // The callbacks hold the ban record and not the row, which need not outlast the question and the
  // server's answer.
  const Ref<BanUserInfo> ban = row->data;
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("POPUP_UNBAN_USER", false, ban->Nickname), this,
                                BindWeak([this, ban] {
                                  user->CallCloudFunction("RemoveBanUser", {{"BanUserID", ban->UserID}},
                                                          BindWeak([this, ban](const CloudResult& result) {
                                                            if (!result.Succeeded()) return Toast(RefusalText(result));
                                                            banList->Remove(Value(ban));
                                                            banList->RePositionGrid();
                                                            if (channelChat) channelChat->UpdateChatList();
                                                          }));
                                }));
}

// ---- The report ----

void UIListItemChatReportMsg::Apply(const Ref<ChatInfo>& line) {
  UIListItem::Apply(line);
  msg->SetText(line->GetChatText());
  time->SetText(line->GetTimeStampText());
  if (bg) bg->SetActive(idx % 2 == 1);
}

void ChatReportPopup::InitPopup(const Ref<UserInfo>& player, const Ref<ChatInfo>& reported,
                                const List<Ref<ChatInfo>>& lines) {
  user = player;
  reportedChat = reported;
  const int at = lines.IndexOf(reported);
  // The slice runs from 15 before the line up to, but not including, 15 after it, cut at both ends
  // of the list. Position 40 of 100 gives 25 to 54, which is 30 lines; position 5 gives 0 to 19,
  // which is 20.
  const int start = std::max(0, at - kAround);
  const int end = std::min(lines.Count(), at + kAround);
  currentChatList = lines.GetRange(start, std::max(0, end - start));
  List<Ref<ChatInfo>> theirs;
  // A line without a "UserId" has no speaker to match, so the shown list stays empty.
  if (reported && reported->Msg.Contains("UserId")) {
    const std::string uid = reported->Msg["UserId"].ToString();
    theirs = lines.Where([&](const Ref<ChatInfo>& line) {
      return line && line->Msg.Contains("UserId") && line->Msg["UserId"].ToString() == uid;
    });
    // Oldest first; lines of one moment keep their order.
    std::vector<Ref<ChatInfo>> ordered;
    for (const Ref<ChatInfo>& line : theirs) ordered.push_back(line);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Ref<ChatInfo>& a, const Ref<ChatInfo>& b) { return a->TimeStamp < b->TimeStamp; });
    theirs.Clear();
    for (const Ref<ChatInfo>& line : ordered) theirs.Add(line);
  }
  chatList->Apply(theirs, user, this);
  After(0.015f, [this] { chatList->RePositionGrid(); });
}

void ChatReportPopup::SendReport() {
  if (!reportedChat) return;
  // Off while the call runs, so that a second tap cannot send the same report again.
  reportBtn->SetInteractable(false);
  Send(EPopupMsg::WaitBoxOn);
  const std::string line = Util::SerializeJson(reportedChat);
  const std::string around = Util::SerializeJson(currentChatList);
  user->CallCloudFunction(
      "ReportUser", {{"ReportedChat", line}, {"ChatList", around}}, Bind([this](const CloudResult& result) {
        // This comes before the `sceneClosed` test so that the wait box goes away even when the
        // pop-up was closed in the meantime.
        Send(EPopupMsg::WaitBoxOff);
        if (sceneClosed) return;
        if (!result.Succeeded()) {
          // A line already reported would only be refused again, so the button stays off; after
          // other refusals the player may retry.
          if (result.ErrNo() != "AlreadyReport") reportBtn->SetInteractable(true);
          return Toast(RefusalText(result));
        }
        ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("LABEL_REPORT_COMPLETE"), this, BindWeak([this] { Close(); }));
      }));
}
