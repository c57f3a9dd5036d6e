/*
 * Checks the guild's tab inside the chat drawer: sending and its pace, the daily check-in, the
 * menu on a line, profiles, deletion and the unread dot. The fixture puts the user in a guild,
 * opens the drawer through its menu and hands back the tab; the tests then press its methods
 * directly. What the tab tells the hub is kept as lines of text and searched with Heard, while
 * requests to the server are taken by TakeCall and answered by hand, so the state between request
 * and answer can be checked too.
 */
#include "features/guild/guild_chat.h"
#include "battle/view/results/reward_popup.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/chat_info.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/guild/guild_log_row.h"
#include "features/guild/guild_screen_fixture.h"
#include "features/meta/social/chat/chat_menu.h"
#include "features/meta/social/chat/chat_rows.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "platform/device/preferences.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"

// The guild's tab of the hub's chat drawer.
namespace {

// The nickname carries its tag after a #, as in other#0009, and the menu on a line shows the two
// parts apart. The stamp orders the lines and tells read from unread.
Ref<ChatInfo> Said(const std::string& writer, const std::string& text, int64_t stamp) {
  const auto line = New<ChatInfo>();
  line->Type = "AddGuildChat";
  line->TimeStamp = stamp;
  line->Msg = Dict{{"UserId", writer}, {"Nick", writer + "#0009"}, {"Msg", text}};
  return line;
}

class GuildChatTab : public GuildScreens {
 protected:
  GuildChatTab() {
    // The member counts as checked in today, so the input is shown; the tests of the check-in move
    // the date back before they open the tab.
    user->GuildInfo = GuildOf(user->objectId, "");
    Attended(Util::GetServerTime());
  }
  void Attended(DateTime when) {
    user->GuildInfo->GetGuildUser(user->objectId)->LastAttendance = ServerDateTime::FromServerTime(when);
  }
  // The log and the attendance have to be set before this call, as the tab is filled when it is
  // shown. The drawer is opened and settled before the guild's tab is chosen.
  Handle<GuildChat> OpenTab() {
    const Handle<ChatMenu> menu = Show<ChatMenu>(R"(<Use template="Hub/ChatMenu"/>)");
    menu->Init(user, hub);
    menu->Toggle();
    Settle();
    menu->ShowGuildChat();
    Settle();
    return menu->guildChat;
  }
  List<std::string> Heard(const std::string& start) {
    return hub->heard.Where([&](const std::string& line) { return line.starts_with(start); });
  }
};

TEST_F(GuildChatTab, ALineGoesUntrimmedToTheRoomAndABurstFasterThanThePaceIsHeldBack) {
  const Handle<GuildChat> chat = OpenTab();
  ASSERT_TRUE(chat->GetNode()->IsActiveInScene());
  chat->UpdateConnection(ChatRoomConnection::Connected);
  chat->chatInput->SetText("   ");
  chat->OnSummitChat();
  EXPECT_TRUE(Heard("SendToGuildRoom").Empty());
  EXPECT_FALSE(Heard("SummitEmptyChat").Empty());

  const Ref<ConstValue> pace = MasterTable::Const();
  // With a limit of 50 and 20 for each send, 50 / 20 is 2 in whole numbers, so three would go: the
  // third brings the tally to 60 and the fourth is refused. The loop makes one send more than
  // allowed, without stepping the engine in between.
  const int allowed = pace->FastChatLimit / pace->FastChatInc + 1;  // the send that tips it still goes
  for (int i = 0; i < allowed + 1; ++i) {
    chat->chatInput->SetText(" hello ");
    chat->OnSummitChat();
  }
  EXPECT_EQ(Heard("SendToGuildRoom").Count(), allowed);
  EXPECT_EQ(Heard("SendToGuildRoom").First(), "SendToGuildRoom StandInHub GuildChat  hello ");
  EXPECT_EQ(chat->chatInput->GetText(), " hello ") << "a refused line stays to be sent later";
  // The toast need not match the stored text beyond its beginning, so just the first eight bytes
  // are compared.
  EXPECT_TRUE(hub->toasts.Last().starts_with(ClientUtil::GetLocalStr("TOO_FAST_CHAT").substr(0, 8)));

  chat->UpdateConnection(ChatRoomConnection::Connecting);
  // Ends the silence that the burst brought on; otherwise the pace and not the connection could be
  // what refuses this line.
  chat->pace->silenceEndTime = 0;
  chat->OnSummitChat();
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("GUILD_SERVER_DISCONNECTING"));
}

// Until the day's check-in its button stands in the input's place; the send button keeps its own.
TEST_F(GuildChatTab, UntilTheDaysCheckInTheButtonStandsWhereTheInputWouldBe) {
  Attended(Util::GetServerTime().Date().AddDays(-1));
  const Handle<GuildChat> chat = OpenTab();
  EXPECT_TRUE(chat->attendanceBtn->IsActive());
  EXPECT_FALSE(chat->chatInput->IsActiveInScene());
  ASSERT_TRUE(chat->sendChatBtn->IsActiveInScene()) << "only the input gives way";
  // The bounds are compared after two frames, which give the layout time to place both buttons.
  engine->StepFrames(2);
  EXPECT_FALSE(Widget::On(*chat->sendChatBtn->GetNode())
                   ->BoundsIn({})
                   .Overlaps(Widget::On(*chat->attendanceBtn->GetNode())->BoundsIn({})))
      << "the send button stands clear of the check-in";
  EXPECT_FALSE(chat->doubleMembershipMark->IsActive()) << "one membership or none: no mark";
  EXPECT_TRUE(chat->membershipIcon->GetNode()->IsActiveInScene()) << "the bonus's crown stands by the button for all";
  EXPECT_EQ(chat->membershipIcon->SpriteName(), "button_icon_13");
  Shot("guild-chat-attend");

  // Two memberships: the crown of two on the button.
  user->DiamondMemberDate = user->GoldMemberDate = Util::GetServerTime().AddDays(3);
  // Both dates lie three days ahead, which makes two memberships. The change was made in the
  // user's record alone, so the tab is told to look again.
  chat->UpdateAttendanceUI();
  EXPECT_TRUE(chat->doubleMembershipMark->IsActive());
  EXPECT_EQ(chat->membershipIcon->SpriteName(), "button_icon_13");
  Shot("guild-chat-attend-members");
  Attended(Util::GetServerTime());
  chat->UpdateAttendanceUI();
  EXPECT_FALSE(chat->attendanceBtn->IsActive());
  EXPECT_TRUE(chat->chatInput->IsActiveInScene());
}

// The drawer hosts the tab without a screen above it: the check-in opens no wait box and tells nobody of the changed
// guild, nor of a refusal, which leaves the button to be pressed again.
TEST_F(GuildChatTab, TheDrawersCheckInTellsNoScreenOfItsEndNorOfItsRefusal) {
  MasterTable::Const()->GuildAttendanceAdRatio = 0.5;  // no larger reward to choose: the check-in is made at once
  Attended(Util::GetServerTime().Date().AddDays(-1));
  const Handle<GuildChat> chat = OpenTab();
  chat->GuildAttendance();
  // TakeCall hands over the request while it is still unanswered, so the button can be checked in
  // between: it is off until the answer, and a second press cannot send another check-in.
  const TestPlayerHost::Call refused = TakeCall("GuildAttendance");
  EXPECT_EQ(refused.parameters["Ad"], Value(true));
  EXPECT_FALSE(chat->attendanceBtn->IsInteractable());
  refused.finish({.failed = true, .error = "ALREADY_GUILD_ATTENDANCE"});
  Settle();
  EXPECT_TRUE(chat->attendanceBtn->IsInteractable());
  EXPECT_TRUE(hub->toasts.Empty()) << "a refusal goes to the screen above the tab, and the drawer is none";
  EXPECT_FALSE(chat->chatInput->IsActiveInScene());

  chat->GuildAttendance();
  const TestPlayerHost::Call attend = TakeCall("GuildAttendance");
  // The guild's record is brought up to date before the answer is given, since the answer holds
  // the rewards and not the new attendance, on which the return of the input depends.
  Attended(Util::GetServerTime());
  attend.finish(Answered({{"Rewards", List<Value>{Value(Dict{{"GuildPoint", 20}})}}}));
  Settle();
  EXPECT_TRUE(chat->chatInput->IsActiveInScene());
  EXPECT_FALSE(chat->attendanceBtn->IsActive());
  for (const char* untold : {"WaitBoxOn", "WaitBoxOff", "GuildInfoUpdated", "NewUserInfoReceived"}) {
    EXPECT_TRUE(Heard(untold).Empty()) << untold;
  }
  // The player takes the rewards, which ends the pop-up's wait for them.
  const Handle<RewardPopUp> rewards = Scenes::Find<RewardPopUp>();
  ASSERT_TRUE(rewards);
  rewards->Close();
  Settle();
}

TEST_F(GuildChatTab, LinesThatComeWhileTheMenuIsOpenWaitForItAndTheBalloonTellsTheNewestChat) {
  user->GuildInfo->Logs = {Said("other", "first", 100)};
  const Handle<GuildChat> chat = OpenTab();
  ASSERT_EQ(chat->chatList->GetAllItems().Count(), 1);
  const Handle<UIListItemGuildLog> row = chat->chatList->GetAllItems<UIListItemGuildLog>()[0];
  chat->OnChatItemClick(row);
  ASSERT_TRUE(chat->context->GetNode()->IsActive());
  EXPECT_EQ(chat->context->nickname->GetText(), "other");
  EXPECT_EQ(chat->context->tag->GetText(), "#0009");
  EXPECT_EQ(chat->chatInput->Face()->touchable, std::optional<bool>(false)) << "the input takes no touch under it";
  EXPECT_FALSE(chat->chatInput->Face()->gray) << "and keeps its look";
  Shot("guild-chat-menu");
  // The new lines come oldest first and are shown newest first once the menu closes, so the stamps
  // then read 300, 200, 100.
  chat->AddChatMsg({Said("other", "second", 200), Said("other", "third", 300)}, true);
  EXPECT_EQ(chat->chatList->GetAllItems().Count(), 1) << "held while the menu is open";
  chat->OnChatItemClick(row);  // the same line again closes it
  EXPECT_FALSE(chat->context->GetNode()->IsActive());
  // The setting is taken away again rather than turned to true, which leaves the input as it was
  // before the menu opened.
  EXPECT_FALSE(chat->chatInput->Face()->touchable.has_value()) << "touched again once the menu has gone";
  const List<Ref<ChatInfo>> shown = chat->chatList->GetDataList<Ref<ChatInfo>>();
  ASSERT_EQ(shown.Count(), 3);
  EXPECT_EQ(shown[0]->Msg["Msg"].ToString(), "third");
  EXPECT_EQ(shown[1]->Msg["Msg"].ToString(), "second");

  // The balloon speaks for a tab that is out of sight, so the tab is closed first. Of the two
  // lines, the later one with the higher stamp is told.
  chat->OnClose();
  chat->AddChatBalloon({Said("a", "older", 1), Said("b", "newer", 2)}, true);
  EXPECT_EQ(Heard("ShowChatBalloon").Last(),
            "ShowChatBalloon StandInHub [" + ClientUtil::GetLocalStr("TITLE_GUILD") + "]b: newer");
  chat->ToggleChatAlarm();
  chat->AddChatBalloon({Said("c", "muted", 3)}, true);
  EXPECT_EQ(Heard("ShowChatBalloon").Count(), 1) << "the alarm is off";
  chat->ToggleChatAlarm();
}

// A former member's profile is asked of the server: a refusal is told as it comes and leaves the menu, the profile
// closes it, and within five minutes it opens again from what came, the menu closing as it is asked for.
TEST_F(GuildChatTab, AFormerMembersProfileIsFetchedOnceAndARefusalIsToldAsItComes) {
  user->GuildInfo->Logs = {Said("gone", "hello", 100)};
  const Handle<GuildChat> chat = OpenTab();
  const Handle<UIListItemGuildLog> row = chat->chatList->GetAllItems<UIListItemGuildLog>()[0];
  chat->OnChatItemClick(row);
  ASSERT_TRUE(chat->context->GetNode()->IsActive());
  chat->ShowProfile();
  TakeCall("GetUserProfileInfo").finish({.failed = true, .error = "USER_NOT_FOUND"});
  Settle();
  EXPECT_EQ(hub->toasts.Last(), "USER_NOT_FOUND") << "not looked up";
  EXPECT_TRUE(chat->context->GetNode()->IsActive()) << "a refusal leaves the menu";

  chat->ShowProfile();
  const TestPlayerHost::Call fetch = TakeCall("GetUserProfileInfo");
  EXPECT_EQ(fetch.parameters["gameUserObjID"], Value("gone"));
  fetch.finish(Answered({{"UserInfo", Dict{{"objectId", "gone"}, {"Nickname", "gone#0009"}}}}));
  Settle();
  ASSERT_TRUE(Top<UserProfilePopup>());
  EXPECT_FALSE(chat->context->GetNode()->IsActive());
  Top<UserProfilePopup>()->Close();
  Settle();
  chat->OnChatItemClick(row);
  chat->ShowProfile();
  EXPECT_FALSE(chat->context->GetNode()->IsActive()) << "a kept profile closes the menu as its pop-up is asked for";
  EXPECT_FALSE(chat->selectedItem);
  Settle();
  EXPECT_TRUE(Top<UserProfilePopup>()) << "from the kept profile";
  // TakeCall has removed the two earlier requests from the list, so a fetch found here would be a
  // new one.
  EXPECT_EQ(offline->calls.FindIndex([](const auto& call) { return call.function == "GetUserProfileInfo"; }), -1);
}

}  // namespace

// The room's deletion of several lines hides each of their rows, and the others close up in their order.
TEST_F(GuildChatTab, EveryDeletedLineLeavesTheList) {
  const List<Ref<ChatInfo>> lines = {Said("a", "one", 300), Said("b", "two", 200), Said("c", "three", 100)};
  user->GuildInfo->Logs = lines;
  const Handle<GuildChat> chat = OpenTab();
  ASSERT_EQ(chat->chatList->GetAllItems().Count(), 3);
  // The first and the last line go in one call, so taking out the first must not shift the other
  // deletion onto the wrong row. What remains is compared by reference and is the same object.
  chat->DeleteChatMsg({lines[0], lines[2]});
  EXPECT_EQ(chat->chatList->GetDataList<Ref<ChatInfo>>(), List<Ref<ChatInfo>>{lines[1]});
}

TEST_F(GuildChatTab, TheTabsLookChosenAsTheyAreShown) {
  const Handle<GuildChat> chat = OpenTab();
  const Handle<ChatMenu> menu = chat->GetInParents<ChatMenu>();
  const auto faces = [&] { return std::pair{menu->worldTab->IsOn(), menu->guildTab.As<::Toggle>()->IsOn()}; };
  EXPECT_EQ(faces(), std::pair(false, true));
  Shot("guild-chat-tab");
  menu->ShowChannelChat();
  EXPECT_EQ(faces(), std::pair(true, false));
  menu->ShowGuildChat();
  user->GuildInfo = nullptr;  // sent away while the drawer was shut
  // The first Toggle shuts the drawer and the second opens it, by which time the choice must have
  // moved away from a guild that is gone.
  menu->Toggle();
  Settle();
  menu->Toggle();
  Settle();
  EXPECT_EQ(faces(), std::pair(true, false)) << "the world's tab stands in for the guild's";
}

// The red dot counts the guild's unread log; a player who has left the guild has none, and it stays away when the
// tab's button changes its form.
TEST_F(GuildChatTab, TheRedDotGoesWithTheGuild) {
  const Handle<ChatMenu> menu = Show<ChatMenu>(R"(<Use template="Hub/ChatMenu"/>)");
  menu->Init(user, hub);
  // Lines past the last stamp read count as unread: 2000 and 3000 both lie beyond 1000, so the
  // number is 2. The drawer stays shut here, as opening it could mark the log as read.
  Preferences::SetString("LastGuildLogTimeStamp", "1000");
  user->GuildInfo->Logs = {Said("other", "one", 2'000), Said("other", "two", 3'000)};
  menu->UpdateNoti();
  EXPECT_TRUE(menu->noti->IsActive());
  EXPECT_EQ(menu->guildTabNotiNum->GetText(), "2");
  user->GuildInfo = nullptr;
  menu->UpdateNoti();
  EXPECT_FALSE(menu->noti->IsActive());
  // A change of form and back is another way for the dot to be lit, apart from UpdateNoti.
  menu->SetMenuMode(true);
  menu->SetMenuMode(false);
  EXPECT_FALSE(menu->noti->IsActive()) << "the guild's dot came back";
}
