/*
 * Checks how channel chat turns stored lines into what the player sees: channel names, the ban
 * filter, the report pop-up, the rows, the menu over a row and the wording of refusals. Lines are
 * built by hand and applied straight to a row or a list, so the tests wait for no chat traffic.
 * Smaller tests call a function or show one widget from a short layout; others show the whole
 * Hub/ChatMenu, which gets its user and hub, is toggled and settles before its list is filled. A
 * click on a row then drives the context menu, and widget state is read after Settle.
 */
#include "base/localization.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "data/player/chat_info.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/guild/guild_log_row.h"
#include "features/meta/social/chat/channel_chat.h"
#include "features/meta/social/chat/chat_menu.h"
#include "features/meta/social/chat/chat_moderation.h"
#include "features/meta/social/chat/chat_rows.h"
#include "platform/widgets/label.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

// Builds a player's line with its name and tag derived from the speaker: Line("a", 3) has UserId
// "a", Nick "a#1" and time stamp 3. Type is left as constructed; the tests that need a system line
// make a bare ChatInfo and set Type instead.
Ref<ChatInfo> Line(const std::string& speaker, int64_t stamp, const std::string& text = "hi") {
  const auto line = New<ChatInfo>();
  line->TimeStamp = stamp;
  line->Msg = Dict{{"UserId", speaker}, {"Nick", speaker + "#1"}, {"Msg", text}};
  return line;
}

TEST(ChatText, AChannelIsNamedByItsFirstPartInCapitalsAndItsSecondAsItStands) {
  const std::string english = ClientUtil::GetLocalStr("CHANNEL_ENGLISH");
  // The part before the first underscore, in capitals, completes the key: "english_ II" looks up
  // CHANNEL_ENGLISH and then appends " II" with its own leading space. A third part such as "more"
  // is dropped. The first element spells out std::pair because the bare braces after it take their
  // type from it.
  for (auto [channel, shown] :
       {std::pair{"English", english}, {"english_ II", english + " II"}, {"English_ II_more", english + " II"}}) {
    EXPECT_EQ(ChatText::ChannelName(channel), shown) << channel;
  }
}

TEST(ChatBans, ABannedPlayersLinesAreLeftOutAndTheOthersKeepTheirOrder) {
  const auto player = New<UserInfo>();
  // The speaker to be banned stands on both sides of the other one, so the filter has to drop two
  // lines that are not neighbours.
  const List<Ref<ChatInfo>> lines{Line("a", 3), Line("b", 2), Line("a", 1)};
  const auto system = New<ChatInfo>();
  system->Type = "ChatSystemPolicy";
  EXPECT_EQ(ChannelChat::ExceptBanUserChat(lines, player), lines) << "nobody banned";
  const auto ban = New<BanUserInfo>();
  ban->UserID = "a";
  player->BanUsers.Add(ban);
  EXPECT_EQ(ChannelChat::ExceptBanUserChat(lines, player), List<Ref<ChatInfo>>{lines[1]});
  EXPECT_FALSE(ChannelChat::IsBannedMsg(system, player)) << "a line without a speaker";
}

class ChatReport : public ScreenTest {
 protected:
  // Hands the pop-up the whole list besides the reported line, since it needs that line's
  // neighbours as well as the speaker's lines farther away.
  Handle<ChatReportPopup> Reporting(const List<Ref<ChatInfo>>& lines, int at) {
    return Open<ChatReportPopup>("ChatReportPopup", [&](auto popup) { popup->InitPopup(user, lines[at], lines); });
  }
};

// The report carries the fifteen newer lines, the line and the fourteen older ones; the pop-up shows every line of
// the reported player, oldest first.
TEST_F(ChatReport, TheReportCarriesTheLinesAroundTheReportedOneAndShowsTheSpeakersOwnOldestFirst) {
  List<Ref<ChatInfo>> lines;
  // The stamps fall from 1000 to 901 as the index rises, and "loud" speaks at 0, 10, and so on up
  // to 90, ten lines in all.
  for (int i = 0; i < 100; ++i) lines.Add(Line(i % 10 == 0 ? "loud" : "other", 1000 - i));  // newest first
  // Around index 40 the report runs from 40 - 15 = 25 to 40 + 14 = 54, which makes 30 lines.
  const Handle<ChatReportPopup> middle = Reporting(lines, 40);
  ASSERT_EQ(middle->currentChatList.Count(), 30);
  EXPECT_EQ(middle->currentChatList.First(), lines[25]);
  EXPECT_EQ(middle->currentChatList.Last(), lines[54]);
  const List<Ref<ChatInfo>> shown = middle->chatList->GetDataList<Ref<ChatInfo>>();
  ASSERT_EQ(shown.Count(), 10) << "outside the neighbourhood too";
  // Index 90 has stamp 910 and index 0 has stamp 1000, so the order is the reverse of the list's;
  // both lie outside the reported 25 to 54.
  EXPECT_EQ(shown.First(), lines[90]);
  EXPECT_EQ(shown.Last(), lines[0]);
  Shot("chat-report-rows");
  middle->Close();
  Settle();

  // Index 2 has just two newer lines, so the report holds 2 + 1 + 14 = 17; the older side is not
  // lengthened to make up for the missing ones.
  const Handle<ChatReportPopup> early = Reporting(lines, 2);
  EXPECT_EQ(early->currentChatList.Count(), 17);
  EXPECT_EQ(early->currentChatList.First(), lines[0]);
}

using ChatRows = ScreenTest;

// The tap area of a line spans its speaker's name as the line prints it, and is never narrower than a finger.
TEST_F(ChatRows, ALinesTapAreaSpansItsSpeakersName) {
  // The layout gives the touch area a width of 200, so both the 44 and the wider result below must
  // come from Apply.
  const Handle<UIListItemChatMsg> row = Show<UIListItemChatMsg>(R"(
    <Widget component="UIListItemChatMsg" size="492 54" label="#text" time="#age" background="#bg" touchArea="#touch"
            tooltip="#tip">
      <Plate id="bg" anchor="fill"/>
      <Label id="text" fontSize="16" weight="Regular" anchor="fill 8 4 60 4" maxLines="2"/>
      <Label id="age" fontSize="12" anchor="right 6" pivot="Right"/>
      <Button id="touch" anchor="left-fill 0 0" width="200"/>
      <Sprite id="tip" component="TooltipBtn" size="22"/>
    </Widget>)");
  row->Apply(Line("Al", 1));
  EXPECT_EQ(row->touchArea->Width(), 44) << "a short name";
  row->Apply(Line("Bartholomew Featherstonehaugh", 1, "and a few words after the name"));
  Settle();
  const float wide = row->touchArea->Width();
  EXPECT_GT(wide, 200) << "the whole of a long name";
  EXPECT_LT(wide, row->label->PrintedSize().x) << "but not the words after it";
  // The same row showed a player's line just before, so Apply has to switch the touch area off and
  // not merely leave it unset.
  const auto system = New<ChatInfo>();
  system->Type = "ChatSystemPolicy";
  row->Apply(system);
  EXPECT_FALSE(row->touchArea->GetNode()->IsActive());
}

// The menu over a guild log's line names its writer by name and tag; a line without a name keeps the menu shut.
TEST_F(ChatRows, TheMenuOverAGuildLogLineNamesItsWriter) {
  const Handle<UIListItemGuildLog> row =
      Show<UIListItemGuildLog>(R"(<Widget component="UIListItemGuildLog" label="#text" time="#age" size="400 50">
                                     <Label id="text"/><Label id="age"/></Widget>)");
  const Handle<UserContextMenu> menu = Show<UserContextMenu>(
      R"(<Widget component="UserContextMenu" nickname="#name" tag="#tag"><Label id="name"/><Label id="tag"/></Widget>)");
  row->data = Line("w", 1);
  // The name itself holds a '#': the split falls at the last one, and the tag keeps its sign.
  row->data->Msg.Set("Nick", "Mira#Oak#77");
  EXPECT_TRUE(menu->Apply(row));
  EXPECT_EQ(menu->nickname->GetText(), "Mira#Oak");
  EXPECT_EQ(menu->tag->GetText(), "#77");
  // The menu is already filled from this row, so a refusal must also hide what the earlier Apply
  // showed.
  row->data->Msg.Remove("Nick");
  EXPECT_FALSE(menu->Apply(row));
  EXPECT_FALSE(menu->GetNode()->IsActive());
}

// The channel's name is written again in the language the player turns to.
TEST_F(ChatRows, TheChannelIsNamedAgainInANewLanguage) {
  Localization::LoadCsv("KEY,English,Korean\nCHANNEL_ENGLISH,English,Yeongeo", Localization::Load::Merge);
  const Handle<ChannelChat> chat = Show<ChannelChat>(R"(
    <Widget component="ChannelChat" size="400 300">
      <ScrollView id="scrollView" size="400 200"><Column id="chatList" component="UIList"/></ScrollView>
      <Button id="sendChatBtn"/><TextField id="chatInput"/><Widget id="connecting"/><Widget id="disconnected"/>
      <Button id="connectBtn"/><Widget id="chatAlarmOn"/><Widget id="chatAlarmOff"/>
      <Widget id="context" component="UserContextMenu" nickname="#name" tag="#tag"><Label id="name"/><Label id="tag"/>
        <Button id="contextBanBtn"/><Button id="contextReportBtn"/></Widget>
      <Widget id="chatSilenceRoot"><Label id="chatSilence"/></Widget><Label id="channelName"/>
    </Widget>)");
  ASSERT_TRUE(chat);
  chat->curChannel = "English";
  chat->SetChannelName(chat->curChannel);
  Settle();
  EXPECT_EQ(chat->channelName->GetText(), "English");
  // SetChannelName is not called again here; the label has to follow the change of language by
  // itself.
  Localization::SetLanguage("Korean");
  Settle();
  EXPECT_EQ(chat->channelName->GetText(), "Yeongeo");
  // The language is set for the whole of Localization, not for this widget, so it is put back for
  // the tests that follow.
  Localization::SetLanguage("English");
}

}  // namespace

// While the menu over a line is open the field takes no touch, and keeps its look; closing the menu gives it back.
TEST_F(ChatRows, TheMenuOverALineTakesTheFieldsTouchButNotItsLook) {
  const Handle<ChatMenu> menu = Show<ChatMenu>(R"(<Use template="Hub/ChatMenu"/>)");
  menu->Init(user, hub);
  menu->Toggle();
  Settle();
  const Handle<ChannelChat> chat = menu->channelChat;
  chat->chatList->Apply(List<Ref<ChatInfo>>{Line("a", 1)});
  const Handle<UIListItemChatMsg> row = chat->chatList->GetAllItems<UIListItemChatMsg>()[0];
  const Handle<Widget> field = chat->chatInput->Face();
  chat->OnChatItemClick(row);
  Settle();
  ASSERT_TRUE(chat->context->GetNode()->IsActive());
  EXPECT_EQ(field->touchable, false);
  EXPECT_FALSE(field->gray) << "not drawn as a switched-off control";
  chat->OnChatItemClick(row);
  Settle();
  EXPECT_FALSE(chat->context->GetNode()->IsActive());
  // touchable is an optional, so this accepts an unset value as well as true; what matters is that
  // touch is no longer refused.
  EXPECT_NE(field->touchable, false);

  // A line with a speaker but no name opens nothing and leaves the field to the touch.
  const Ref<ChatInfo> unnamed = Line("b", 2);
  unnamed->Msg.Remove("Nick");
  chat->chatList->Apply(List<Ref<ChatInfo>>{unnamed, Line("a", 1)});
  const auto rows = chat->chatList->GetAllItems<UIListItemChatMsg>();
  // The menu is first opened over the named line, so that the click on the unnamed one has
  // something to close.
  chat->OnChatItemClick(rows[1]);
  Settle();
  ASSERT_TRUE(chat->context->GetNode()->IsActive());
  chat->OnChatItemClick(rows[0]);
  Settle();
  EXPECT_FALSE(chat->context->GetNode()->IsActive()) << "no menu naming the speaker of the line before";
  EXPECT_NE(field->touchable, false);
}

// Rows are used again for other lines: the rules' help mark stays with the rules' line and never shows on a player's.
TEST_F(ChatRows, TheRulesHelpMarkDoesNotStayOnAPlayersLine) {
  const Handle<ChatMenu> menu = Show<ChatMenu>(R"(<Use template="Hub/ChatMenu"/>)");
  menu->Init(user, hub);
  menu->Toggle();
  Settle();
  const Handle<UIList> list = menu->channelChat->chatList;
  const auto rules = New<ChatInfo>();
  rules->Type = "ChatSystemPolicy";
  list->Apply(List<Ref<ChatInfo>>{rules, Line("a", 1)});
  const auto rows = list->GetAllItems<UIListItemChatMsg>();
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_TRUE(rows[0]->tooltip->GetNode()->IsActiveInScene());
  Shot("chat-rules-line");
  // Two lines replace two, and the first place, which held the rules, now goes to a player.
  list->Apply(List<Ref<ChatInfo>>{Line("a", 1), Line("b", 2)});
  for (const Handle<UIListItemChatMsg>& row : list->GetAllItems<UIListItemChatMsg>()) {
    EXPECT_FALSE(row->tooltip->GetNode()->IsActiveInScene()) << row->data->Msg["UserId"].ToString();
  }
}

// A profile that the server will not give is told in the refusal's words, and the menu over the line stays open.
// The room's refusal of a silenced line names the time left, as the channel's banner does; an end gone reads nought.
TEST_F(ChatRows, ASilencedLinesRefusalNamesTheTimeLeft) {
  Util::SetServerTime(DateTime(2030, 5, 6, 12, 0, 0));
  // Puts the clock back however the test ends, so the fixed time does not reach other tests.
  const ScopeExit reset([] { Util::ResetServerClock(); });
  const std::string silenced =
      ChatText::Refusal("MSG_CHAT_SILENCE", Util::GetServerTime() + TimeSpan::FromSeconds(7410));
  // 7410 seconds are 2 hours, 3 minutes and 30 seconds. The text with 29 seconds passes too, as
  // the clock may move on between reading the time and writing the words.
  EXPECT_FALSE(Text::Contains(silenced, "{0}")) << silenced;
  EXPECT_TRUE(Text::Contains(silenced, ClientUtil::GetLocalStr("REMAINING_TIME_HOUR", false, 2, 3, 30)) ||
              Text::Contains(silenced, ClientUtil::GetLocalStr("REMAINING_TIME_HOUR", false, 2, 3, 29)))
      << silenced;
  // This end lies an hour before the set time, and the time left is held at zero instead of
  // turning negative.
  EXPECT_TRUE(Text::Contains(ChatText::Refusal("MSG_CHAT_SILENCE", DateTime(2030, 5, 6, 11, 0, 0)),
                             ClientUtil::GetLocalStr("REMAINING_TIME_HOUR", false, 0, 0, 0)));
}

TEST_F(ChatRows, ARefusedProfileIsToldInTheRefusalsWords) {
  const Handle<ChatMenu> menu = Show<ChatMenu>(R"(<Use template="Hub/ChatMenu"/>)");
  menu->Init(user, hub);
  menu->Toggle();
  Settle();
  const Handle<ChannelChat> chat = menu->channelChat;
  chat->chatList->Apply(List<Ref<ChatInfo>>{Line("a", 1)});
  chat->OnChatItemClick(chat->chatList->GetAllItems<UIListItemChatMsg>()[0]);
  Settle();
  // The profile asked for is that of the line whose menu is open, so the click has to come first.
  chat->ShowProfile();
  ASSERT_EQ(offline->calls.Last().function, "GetUserProfileInfo");
  // The call stays pending in offline until the test finishes it, here with an error in place of a
  // profile.
  offline->calls.Last().finish({.reply = {{"ErrNo", "USER_NOT_FOUND"}}});
  Settle();
  // Makes sure the code has a text of its own; otherwise the check below would also pass with the
  // bare code in the toast.
  ASSERT_NE(ClientUtil::GetLocalStr("USER_NOT_FOUND"), "USER_NOT_FOUND");
  EXPECT_EQ(hub->toasts, List<std::string>{ClientUtil::GetLocalStr("USER_NOT_FOUND")});
  EXPECT_TRUE(chat->context->GetNode()->IsActive());
}
