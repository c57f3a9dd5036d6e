/*
 * Runs the drawer's two chat tabs, shown one at a time by `showGuildChat`, and tells a chat when
 * it comes into view and when it leaves. Messages from the chats go through OnMessage, which shows
 * the balloon and keeps the list of open pop-ups before passing them on to `father`. UpdateNoti
 * works out the guild badge by comparing the log with a time stamp kept in the preferences. Init
 * has to come first, since the chats get their player and their listener there.
 */
#include "features/meta/social/chat/chat_menu.h"

#include "core/text_util.h"
#include "data/player/chat_info.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/guild/guild_chat.h"
#include "features/meta/social/chat/channel_chat.h"
#include "platform/device/preferences.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
#include "ui/framework/screen.h"

namespace {

constexpr const char* kLastGuildLog = "LastGuildLogTimeStamp";
constexpr float kBalloonFade = 0.15f;
constexpr float kBalloonHold = 2.5f;

}  // namespace

void ChatMenu::OnCreate() {
  if (!slider) return;
  slider->onOpen.Add(BindWeak(&ChatMenu::OnOpen));
  slider->onClose.Add(BindWeak(&ChatMenu::OnClose));
}

void ChatMenu::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  SlidePanelMenu::Init(player, screen);
  channelChat->Init(user, PopupListener(this));
  guildChat->Init(user, PopupListener(this), nullptr);
  noti->SetActive(false);
  guildTabNoti->SetActive(false);
  chatBalloon->GetNode()->SetActive(false);
}

void ChatMenu::Toggle() {
  if (slider) slider->Toggle();
}

void ChatMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // A message without a sender is put down to `father`, so the list and the call below still have
  // a pop-up to name unless that is gone too.
  const Ref<IPopup> from = sender ? sender : Ref<IPopup>(father.Lock());
  if (msg == EPopupMsg::ShowChatBalloon && !param.Empty()) ShowBalloon(param[0].ToString());
  if (msg == EPopupMsg::Closed && from) popups.Remove(from);
  if (msg == EPopupMsg::Opened && from) popups.Add(from);
  if (father) father->OnMessage(from, msg, param);
}

void ChatMenu::ShowBalloon(std::string text) {
  chatBalloonText->SetText(text);
  // The dots count towards the width, so characters are dropped until the text and its dots fit
  // together in 180. A text that fits at once gets no dots; one trimmed down to nothing leaves
  // just the dots.
  if (chatBalloonText->PrintedSize().x > kBalloonWidth) {
    chatBalloonText->SetText(text + "...");
    while (!text.empty() && chatBalloonText->PrintedSize().x > kBalloonWidth) {
      Util::DropLastCharacter(text);
      chatBalloonText->SetText(text + "...");
    }
    text += "...";
  }
  chatBalloonText->SetText(text);
  // Without this, the fade-out of an earlier line could hide a newer one that arrives during its
  // hold. An undisturbed balloon lasts 0.15 + 2.5 + 0.15 = 2.8 seconds.
  Tween::CancelAll(chatBalloon);
  chatBalloon->GetNode()->SetActive(true);
  chatBalloon->SetAlpha(0);
  // The callbacks hold the widget instead of the menu, and test it each time because it may be
  // gone when a fade ends.
  const Handle<Widget> balloon = chatBalloon;
  Tween::Alpha(chatBalloon, 1, kBalloonFade).Eased(Ease::OutSine).OnComplete([balloon] {
    if (!balloon) return;
    Tween::Alpha(balloon, 0, kBalloonFade).Eased(Ease::OutSine).Delay(kBalloonHold).OnComplete([balloon] {
      if (balloon) balloon->GetNode()->SetActive(false);
    });
  });
}

void ChatMenu::UpdateNoti() {
  if (!user || !user->HasGuild()) {
    noti->SetActive(false);
    guildTabNoti->SetActive(false);
    isActiveNoti = false;  // a red dot kept for a guild left behind would come back with the button's next form
    return;
  }
  const List<Ref<ChatInfo>>& logs = user->GuildInfo->Logs;
  std::string last = Preferences::GetString(kLastGuildLog);
  // With no mark stored yet, the newest entry becomes the mark, so the existing log counts as
  // read. An empty log stores "0", and then a later entry with a positive time stamp is unread.
  if (last.empty()) {
    int64_t newest = 0;
    for (const Ref<ChatInfo>& log : logs) newest = std::max(newest, log->TimeStamp);
    last = std::to_string(newest);
    Preferences::SetString(kLastGuildLog, last);
  }
  // A mark that is not a number reads as 0. The mark is not moved forward here, so calling this
  // again gives the same count until the log or the mark changes.
  const int64_t seen = Text::TryParseInt64(last).value_or(0);
  const int count = logs.Count([seen](const Ref<ChatInfo>& log) { return log->TimeStamp > seen; });
  isActiveNoti = count > 0;
  targetNoti()->SetActive(count > 0);
  guildTabNoti->SetActive(count > 0);
  // The figure stops at 99: 120 unread entries show as "99".
  const std::string shown = std::to_string(std::min(count, 99));
  if (notiNum) notiNum->SetText(shown);
  guildTabNotiNum->SetText(shown);
}

void ChatMenu::OnOpen() {
  const bool hasGuild = user && user->HasGuild();
  // A player who left the guild with its tab showing is brought back to the world chat before the
  // nodes are switched.
  if (!hasGuild) showGuildChat = false;
  channelChat->GetNode()->SetActive(!showGuildChat);
  guildChat->GetNode()->SetActive(showGuildChat);
  if (showGuildChat) guildTabNoti->SetActive(false);
  guildTab->SetInteractable(hasGuild);
  ShowTabFaces();
  if (channelChat->GetNode()->IsActiveInScene()) channelChat->OnOpen();
  if (showGuildChat) guildChat->OnOpen();
  LowerOtherPanels();
}

void ChatMenu::OnClose() {
  if (channelChat->GetNode()->IsActiveInScene()) channelChat->OnClose();
  if (showGuildChat) guildChat->OnClose();
  SlidePanelMenu::OnClose();
}

void ChatMenu::ShowGuildChat() {
  if (showGuildChat) return;
  showGuildChat = true;
  // The outgoing chat is closed while its node is still active, and the incoming one is opened
  // only after its node is switched on. ShowChannelChat keeps the same order.
  channelChat->OnClose();
  channelChat->GetNode()->SetActive(false);
  guildChat->GetNode()->SetActive(true);
  guildChat->OnOpen();
  guildTabNoti->SetActive(false);
  ShowTabFaces();
}

void ChatMenu::ShowChannelChat() {
  if (!showGuildChat) return;
  showGuildChat = false;
  guildChat->OnClose();
  guildChat->GetNode()->SetActive(false);
  channelChat->GetNode()->SetActive(true);
  channelChat->OnOpen();
  ShowTabFaces();
}

void ChatMenu::ShowTabFaces() {
  if (worldTab) worldTab->SetOn(!showGuildChat, false);
  // `::Toggle` is the widget class; a plain `Toggle` in here would be this class's own method.
  if (const Handle<::Toggle> guild = guildTab.As<::Toggle>()) guild->SetOn(showGuildChat, false);
}

void ChatMenu::ShowButton(bool show) {
  SlidePanelMenu::ShowButton(show);
  notiRoot->SetActive(show);
}

void ChatMenu::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  channelChat->UpdateUserInfo(player);
}
