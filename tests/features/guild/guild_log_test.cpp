/*
 * Takes guild log records from raw JSON to the sentence a player reads, and checks the guild home
 * that shows them. A record made by Line is either read directly by LineText or reaches the home
 * through the guild's Logs before it opens, or through AddGuildLog after. The tests share the
 * player's guild in user->GuildInfo, so logs and attendance are set before the home is opened.
 * What the home asks of the chat room is read back from hub->heard and its messages from
 * hub->toasts, while a server call stays pending until the test takes it with TakeCall and answers
 * it through finish.
 */
#include "base/json.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/player/chat_info.h"
#include "data/player/user_info.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_log_row.h"
#include "features/guild/guild_screen_fixture.h"
#include "features/meta/social/chat/chat_rows.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "platform/device/preferences.h"
#include "platform/render/screen.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/room_callback.h"

// The guild's log as its lines read, and the home's column that shows them and takes the member's chat.
namespace {

// Payloads are written with single quotes to spare the escapes, and all of them are turned into
// double quotes before parsing. An apostrophe inside a message would therefore become a double
// quote and end its string early, so the texts here do without one.
Ref<ChatInfo> Line(const std::string& type, const std::string& msgJson, int64_t timeStamp = 0) {
  const Ref<ChatInfo> line = New<ChatInfo>();
  line->Type = type;
  line->Msg = ParseJson(Text::Replace(msgJson, "'", "\"")).AsMap();
  line->TimeStamp = timeStamp;
  return line;
}

class GuildLogScreens : public GuildScreens {
 protected:
  GuildLogScreens() { user->GuildInfo = GuildOf(user->objectId, "Master"); }

  // Attendance is stamped with the server's present time before the screen opens, which gives the
  // home its chat input in place of the check-in button.
  Handle<GuildHome> OpenHome() {
    Me()->LastAttendance = ServerDateTime::FromServerTime(Util::GetServerTime());
    return Open<GuildHome>("GuildHome", [&](auto home) { home->Init(user, nullptr, false); });
  }
  // Looks the member record up by the player's id at each call; the result is used unchecked, so
  // the guild has to hold the player.
  Ref<GuildUser> Me() { return user->GuildInfo->GetGuildUser(user->objectId); }
  // Returns the row texts in list order, so index 0 is the top line of the log.
  static List<std::string> Shown(const Handle<GuildHome>& home) {
    return home->guildLogList->GetAllItems<UIListItemGuildLog>().Select(
        [](const Handle<UIListItemGuildLog>& row) { return row->label->GetText(); });
  }
};

TEST_F(GuildLogScreens, EachKindReadsByItsTextWithTheValuesInTheirOwnWords) {
  // A plain pointer is enough here, as user->GuildInfo keeps the guild alive for the whole test.
  const GuildInfo* guild = user->GuildInfo.Get();
  struct Case {
    Ref<ChatInfo> line;
    std::string reads;
  };
  // The first donation adds up as 100 + 200 + 300 = 600, and one without a GoldList prints its
  // amount with no brackets. The id 'gone' matches no member, so the name in the line itself is
  // shown. The skill id 'nine' yields no name, which leaves two spaces before "Lv 2".
  for (const Case& test : {
           // Merged donations: the sum, the earlier amounts, then the latest.
           Case{Line("DonateGuildPoint",
                     "{'UserId': 'other', 'Nick': 'Wren#0002', 'Gold': 300, 'GoldList': [100, 200]}"),
                "Wren#0002 donated Gold x600 (100,200,300)."},
           Case{Line("DonateGuildPoint", "{'UserId': 'other', 'Nick': 'Wren#0002', 'Cash': 50}"),
                "Wren#0002 donated Diamonds x50."},
           // A member who has changed name since is shown by the name of now.
           Case{Line("JoinGuild", "{'UserId': 'other', 'Nick': 'Wrenna#0009'}"), "Wren#0002 joined the guild."},
           Case{Line("JoinGuild", "{'UserId': 'gone', 'Nick': 'Ash#0004'}"), "Ash#0004 joined the guild."},
           Case{Line("ChangeGuildUserRole",
                     "{'TargetUserId': 'other', 'TargetNick': 'Wren#0002', 'TargetUserRole': "
                     "'SubMaster'}"),
                "Wren#0002 is now Deputy."},
           Case{Line("ChangeReviewJoin", "{'ReviewJoin': 'True'}"), "Joining is now: Reviewed joining."},
           Case{Line("LearnGuildSkill", "{'SkillID': 'nine', 'Level': 2}"), "The guild learnt  Lv 2."},
       }) {
    EXPECT_EQ(UIListItemGuildLog::LineText(*test.line, guild), test.reads) << test.line->Type;
  }
}

TEST_F(GuildLogScreens, TheHomeShowsTheLogNewestFirstAndTakesChatOnlyWhenThereIsTextAndARoom) {
  // The stamps differ so that the order means something: 2'000 is the later line and is expected
  // above 1'000.
  user->GuildInfo->Logs = {Line("JoinGuild", "{'UserId': 'other', 'Nick': 'Wren#0002'}", 2'000),
                           Line("CreateGuild", "{'UserId': 'other', 'Nick': 'Wren#0002'}", 1'000)};
  const auto home = OpenHome();
  EXPECT_EQ(Shown(home), (List<std::string>{"Wren#0002 joined the guild.", "Wren#0002 founded the guild."}));
  // No connection state has been given to the home yet, and it starts out as connecting; the
  // refused message further down relies on this.
  EXPECT_TRUE(home->connecting->IsActive());

  // Two lines that come together: the later ends on top.
  home->AddGuildLog({Line("AddGuildChat", "{'UserId': 'other', 'Nick': 'Wren#0002', 'Msg': 'first'}", 3'000),
                     Line("AddGuildChat",
                          "{'UserId': '" + user->objectId + "', 'Nick': 'Rowan#0001', 'Msg': '[b]second[/b]'}", 4'000)},
                    true);
  // Two stored lines and two new ones. The batch arrives oldest first, 3'000 then 4'000, yet 4'000
  // must end at index 0.
  ASSERT_EQ(Shown(home).Count(), 4);
  EXPECT_EQ(Shown(home)[0], "Rowan#0001: [b]second[/b]");
  EXPECT_EQ(Shown(home)[1], "Wren#0002: first");
  EXPECT_FALSE(home->guildLogList->GetAllItems<UIListItemGuildLog>()[0]->label->markup) << "chat reads as written";
  // The stamp of the newest line is kept as text: 4'000 out of the batch of 3'000 and 4'000.
  EXPECT_EQ(Preferences::GetString("LastGuildLogTimeStamp"), "4000");

  // Three spaces count as text for the button but not for sending: the button lights up, and
  // OnSummitChat then passes nothing to the room.
  home->chatInput->SetText("   ");
  home->OnChangeChat();
  EXPECT_TRUE(home->sendChatBtn->IsInteractable());
  home->OnSummitChat();
  // FindIndex gives -1 when no entry matches, so this says that no send was heard at all.
  EXPECT_EQ(hub->heard.FindIndex([](const std::string& said) { return said.starts_with("SendToGuildRoom"); }), -1);

  // The outer spaces are deliberate: they show later that the text is neither trimmed when sent
  // nor altered while it waits in the input.
  home->chatInput->SetText(" evening all ");
  home->OnSummitChat();
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("GUILD_SERVER_DISCONNECTING"));
  EXPECT_EQ(home->chatInput->GetText(), " evening all ") << "kept while connecting";

  // The text left in the input is sent without being typed again. In the string heard, the first
  // of the two spaces parts the fields and the second belongs to the message.
  home->UpdateConnection(ChatRoomConnection::Connected);
  home->OnSummitChat();
  EXPECT_TRUE(hub->heard.Contains("SendToGuildRoom GuildHome GuildChat  evening all ")) << "sent as typed";
  EXPECT_EQ(home->chatInput->GetText(), "");
  EXPECT_FALSE(home->sendChatBtn->IsInteractable());

  // A failed connection brings up the reconnect button. Tapping it asks for the room again and
  // turns the button off, so a second tap cannot ask twice.
  home->UpdateConnection(ChatRoomConnection::Failed);
  EXPECT_TRUE(home->disconnected->IsActive());
  driver->Tap("reconnect");
  EXPECT_TRUE(hub->heard.Contains("ConnectToGuildRoom GuildHome"));
  EXPECT_FALSE(home->connectBtn->IsInteractable());
}

// The writer's name takes the tap: from the area's left offset to the bracketed name's printed width less that offset,
// and never narrower than a finger.
TEST_F(GuildLogScreens, ANamedLinesTapAreaEndsAtTheNamesWidthLessItsLeftOffset) {
  // Both names belong to an id outside the guild, so they are printed as the line gives them: one
  // long, one short enough to meet the minimum width. The quest line carries no user and must have
  // no tap area.
  user->GuildInfo->Logs = {Line("JoinGuild", "{'UserId': 'gone', 'Nick': 'Bartholomew#0002'}", 3'000),
                           Line("JoinGuild", "{'UserId': 'gone', 'Nick': 'Al'}", 2'000),
                           Line("FinishGuildQuest", "{'QuestID': 1, 'Overachieving': 0}", 1'000)};
  const auto home = OpenHome();
  Settle();
  const auto rows = home->guildLogList->GetAllItems<UIListItemGuildLog>();
  ASSERT_EQ(rows.Count(), 3);
  EXPECT_FALSE(rows[2]->touchArea->GetNode()->IsActive()) << "nobody is named";
  // The area is read before the label's text is replaced, because the label is then reused to
  // measure the bracketed name in the row's own font. The row no longer shows its log line
  // afterwards, so each row is measured once.
  const auto area = [&](int row, const std::string& name) {
    EXPECT_TRUE(rows[row]->touchArea->GetNode()->IsActive()) << name;
    Rect bounds = rows[row]->touchArea->BoundsIn(rows[row]->GetNode());
    bounds.x -= Widget::On(*rows[row]->GetNode())->BoundsIn(rows[row]->GetNode()).x;  // from the line's left edge
    rows[row]->label->SetText(name);
    return std::pair{bounds, rows[row]->label->PrintedSize().x};
  };
  // The offset is read from the scene instead of being written here, so the test follows a change
  // of layout. It must be above zero, or the subtraction below would prove nothing.
  const float left = rows[0]->touchArea->anchors.left.absolute;
  ASSERT_GT(left, 0) << "the scene's offset is what the width is cut by";
  const auto [longArea, longName] = area(0, "[Bartholomew#0002]");
  EXPECT_NEAR(longArea.x, left, 0.01f);
  // The offset counts twice in the width. With an offset of 10 and a name 200 wide, the area runs
  // from 10 to 190 and is 180 wide.
  EXPECT_NEAR(longArea.x + longArea.width, longName - left, 0.01f);
  const auto [shortArea, shortName] = area(1, "[Al]");
  // Checks the fixture itself: if the short name were wide enough on its own, the minimum of 44
  // would not come into play and the last check would test nothing.
  ASSERT_LT(shortName - 2 * left, 44) << "the fixture's short name must fall under a finger's width";
  EXPECT_NEAR(shortArea.x, left, 0.01f);
  EXPECT_NEAR(shortArea.width, 44, 0.01f);
}

TEST_F(GuildLogScreens, OnlyMembersCountAsOnlineAndEachOnce) {
  const auto home = OpenHome();
  // Three are seated, but 'stranger' has no member record, so the text must count 2.
  home->UpdateOnlineMembers({{user->objectId, 1}, {"other", 1}, {"stranger", 1}});
  EXPECT_EQ(home->onlineMembers->GetText(), ClientUtil::GetLocalStr("OnlineMemberList", false, 2, ""));
  Shot("guild-home-log");
}

// The room may seat a newcomer before the line of their joining has reached the home: once the line has made them a
// member, the count takes them in without waiting for someone else to come or go.
TEST_F(GuildLogScreens, ANewcomerSeatedBeforeTheLineOfTheirJoiningCountsOnceTheLineHasCome) {
  const auto home = OpenHome();
  // heard and heardParams run in step: the index of a call's words is also the index of its
  // arguments. It is checked before use, since -1 would point outside the list.
  const int registered =
      hub->heard.FindIndex([](const std::string& words) { return words.starts_with("RegistGuildRoomCallback"); });
  ASSERT_GE(registered, 0);
  // The callback the home handed over is called directly, so the test plays the part of the room.
  const Ref<GuildRoomCallback> follow = hub->heardParams[registered][0].As<Ref<GuildRoomCallback>>();
  follow->onChangeOnlineMemberList({{user->objectId, 1}, {"newcomer", 1}});
  EXPECT_EQ(home->onlineMembers->GetText(), ClientUtil::GetLocalStr("OnlineMemberList", false, 1, ""));

  // A member record has an id of its own, "m4", besides its owner's player id. The seated list
  // goes by player id, so Owner->objectId is the one that has to match.
  const Ref<GuildUser> newcomer = New<GuildUser>();
  newcomer->objectId = "m4";
  newcomer->Owner = New<UserBase>();
  newcomer->Owner->objectId = "newcomer";
  newcomer->Owner->Nickname = "Ash#0004";
  // The record has to be in Members before the callback runs. No seated list is passed this time,
  // so the step from 1 to 2 shows that the home kept the last one and counted it again.
  user->GuildInfo->Members.Add(newcomer);
  follow->onUpdateMemberList();
  EXPECT_EQ(home->onlineMembers->GetText(), ClientUtil::GetLocalStr("OnlineMemberList", false, 2, ""));
}

// A member whose profile the guild record lacks is asked for; the menu stays up until the profile comes, and the
// profile then stays with the member.
TEST_F(GuildLogScreens, AnUnloadedMembersProfileIsFetchedKeptOnTheMemberAndOnlyThenClosesTheMenu) {
  user->GuildInfo->Logs = {Line("JoinGuild", "{'UserId': 'other', 'Nick': 'Wren#0002'}", 1'000)};
  const auto home = OpenHome();
  const auto row = home->guildLogList->GetAllItems<UIListItemGuildLog>()[0];
  // Opens the menu on the row and asks for the profile at once. The call is then pending, and each
  // use has to take it and answer it.
  const auto openMenu = [&] {
    home->OnChatItemClick(row);
    ASSERT_TRUE(home->context->GetNode()->IsActive());
    EXPECT_EQ(home->chatInput->Face()->touchable, std::optional<bool>(false)) << "the input takes no touch under it";
    EXPECT_FALSE(home->chatInput->Face()->gray) << "and keeps its look";
    home->ShowProfile();
  };
  openMenu();
  TakeCall("GetUserProfileInfo").finish({.failed = true, .error = "USER_NOT_FOUND"});
  Settle();
  EXPECT_EQ(hub->toasts.Last(), "USER_NOT_FOUND") << "the message as it comes, not looked up";
  EXPECT_TRUE(home->context->GetNode()->IsActive()) << "a refusal leaves the menu";
  // The selection outlives the refusal, which is why ShowProfile can be called again below without
  // opening the menu anew.
  EXPECT_EQ(home->selectedItem, row);

  home->ShowProfile();
  const TestPlayerHost::Call fetch = TakeCall("GetUserProfileInfo");
  EXPECT_EQ(fetch.parameters["gameUserObjID"], Value("other"));
  EXPECT_TRUE(home->context->GetNode()->IsActive()) << "until the answer";
  // The star count of 7 serves as a marker: finding it both in the popup and on the member's Owner
  // shows that the answer reached the two places.
  fetch.finish(Answered({{"UserInfo", Dict{{"objectId", "other"}, {"Nickname", "Wren#0002"}, {"StarCount", 7}}}}));
  Settle();
  ASSERT_TRUE(Top<UserProfilePopup>());
  EXPECT_EQ(Top<UserProfilePopup>()->info->StarCount, 7);
  EXPECT_EQ(user->GuildInfo->GetGuildUser("other")->Owner->StarCount, 7) << "kept on the member";
  EXPECT_FALSE(home->context->GetNode()->IsActive());
  EXPECT_FALSE(home->selectedItem);
}

TEST_F(GuildLogScreens, TheChatWaitsForTheDaysCheckIn) {
  // Attendance is set to yesterday and the screen opened directly, because OpenHome would
  // overwrite it with today's.
  Me()->LastAttendance = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
  const auto home = Open<GuildHome>("GuildHome", [&](auto opened) { opened->Init(user, nullptr, false); });
  EXPECT_FALSE(home->chatInput->IsActive());
  EXPECT_TRUE(home->attendanceBtn->IsActive());
  EXPECT_FALSE(home->doubleMemberMark->IsActive()) << "one membership or none: no ring";
  EXPECT_TRUE(home->membershipIcon->GetNode()->IsActiveInScene()) << "the bonus's crown stands by the button for all";
  EXPECT_EQ(home->membershipIcon->SpriteName(), "button_icon_13");
  Shot("guild-home-attend");

  // Two memberships: the crown ringed on the button, from the next second's look on.
  user->DiamondMemberDate = user->GoldMemberDate = Util::GetServerTime().AddDays(3);
  // The home is not told of the new membership dates. Stepping 1.5 seconds passes its
  // once-a-second look, which has to find them.
  engine->StepFor(1.5f);
  EXPECT_TRUE(home->doubleMemberMark->IsActive());
  EXPECT_TRUE(home->membershipIcon->GetNode()->IsActiveInScene());
  Shot("guild-home-attend-members");
}

// A line cut by the log's lower edge fades out well above the day's Check in, which stands where the chat input
// goes, so the button never reads as lying on the log.
TEST_F(GuildLogScreens, TheLogEndsClearOfTheCheckInAtEverySize) {
  // Enough lines to overflow the log, with rising stamps from 1'000 to 1'023.
  for (int i = 0; i < 24; ++i) {
    user->GuildInfo->Logs.Add(Line("AddGuildChat",
                                   "{'UserId': 'other', 'Nick': 'Wren#0002', 'Msg': 'Raising the war banner next, "
                                   "save your guild points'}",
                                   1'000 + i));
  }
  Me()->LastAttendance = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
  const auto home = Open<GuildHome>("GuildHome", [&](auto opened) { opened->Init(user, nullptr, false); });
  // Halfway down, the log has lines beyond its lower edge as well as above, so there is something
  // to be cut there.
  home->scrollView->SetScrollFraction({0, 0.5f});
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const Rect log = home->scrollView->BoundsIn({});
    const Rect button = Widget::On(*home->attendanceBtn->GetNode())->BoundsIn({});
    // The button is 52 units high in the layout, so its height on screen gives the scale. If it
    // measures 104, the scale is 2 and a gap of 30 counts as 15 units, which passes. Y grows
    // upward, so the gap is the log's lower edge less the button's upper one.
    const float scale = button.height / 52;  // units of the screen's own layout
    EXPECT_GE((log.Bottom() - button.Top()) / scale, 12) << width << "x" << height;
  }
  EXPECT_GT(home->scrollView->softness.y, 0) << "a cut line fades rather than stopping at a hard edge";
  Screen::SetSize(540, 960);
  engine->StepFrames(3);
  Shot("guild-home-long-log");
}

}  // namespace
