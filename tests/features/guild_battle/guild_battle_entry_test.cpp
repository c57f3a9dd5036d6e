/*
 * Drives the guild battle's entry menu through one week of a season, with the clock, the master
 * tables and the server's replies under the test's control. The fixture sets the clock and a
 * single season first, gives the player a guild, and only then reads the week that matches and
 * choices are stamped with. A test changes those records, opens the menu and reads which widgets
 * show. Server calls wait until the test takes one and finishes it, and the calls left over are
 * counted to show that nothing more was asked. The menu's cache outlives a menu, so it is emptied
 * around each test.
 */
#include "base/json.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_records.h"
#include "features/guild/guild_row.h"
#include "features/guild/guild_screen_fixture.h"
#include "features/guild_battle/guild_battle_records_popup.h"
#include "features/guild_battle/guild_battle_request_menu.h"
#include "features/guild_battle/guild_battle_result.h"
#include "platform/device/preferences.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
#include "ui/framework/boxes/popup_boxes.h"

// The guild's week on the entry screen: the times it offers, the phase it is in, the result it shows, and what it asks
// the server for once per process.
namespace {

// A Wednesday noon in a season that runs the whole month.
const DateTime kWednesday = DateTime::ParseUtc("2027-03-03T12:00:00Z");

// The day counts so that 6 is Saturday. Both lengths are in minutes, and the battle takes up the
// last part of the duration: hour 19 with 150 and 90 gathers from 19:00 to 20:00 and fights for
// the remaining 90.
Ref<GuildBattleTime> Slot(int id, bool enabled, int day, int hour, int duration, int battle) {
  const auto row = New<GuildBattleTime>();
  row->ID = id;
  row->Enabled = enabled;
  row->DayOfWeek = day;
  row->Hour = hour;
  row->Duration = duration;
  row->BattleDuration = battle;
  return row;
}

class GuildBattleEntry : public GuildScreens {
 protected:
  // The order matters: the cache goes first so that no answer of an earlier test is reused, and
  // the week is read last, once the clock and the only season are in place.
  GuildBattleEntry() {
    GuildBattleRequestMenu::InitCache();
    Util::SetServerTime(kWednesday);
    MasterTable& tables = MasterTable::Instance();
    const auto season = New<MasterGuildBattleSeason>();
    season->Season = 4;
    season->IndicatedSeason = 4;
    season->BattleGuildCnt = 2;
    season->BeginDate = ServerDateTime::FromServerTime(DateTime::ParseUtc("2027-03-01T00:00:00Z"));
    season->EndDate = ServerDateTime::FromServerTime(DateTime::ParseUtc("2027-04-01T00:00:00Z"));
    tables.MasterGuildBattleSeason = {season};
    // Each row's ID equals its place in the list here, so times[1] on the screen and TimeID 1 in a
    // request mean the same row.
    tables.GuildBattleTime = {Slot(0, true, 6, 20, 90, 60), Slot(1, true, 0, 14, 60, 60)};
    // The season last seen equals the running one, which keeps the new season's announcement from
    // covering the menu. The announcement's own test lowers this to 3.
    Preferences::SetInt("LastGuildBattleSeason", 4);
    user->GuildInfo = GuildOf(user->objectId, "Master");
    user->GuildInfo->BattleScore = 120;
    week = GuildInfo::GetGuildBattleSeasonInfo();
  }
  // The cache is static and would carry this test's ranks and records into whatever runs next in
  // the process.
  ~GuildBattleEntry() override { GuildBattleRequestMenu::InitCache(); }

  Handle<GuildBattleRequestMenu> OpenMenu() {
    return Open<GuildBattleRequestMenu>("GuildBattleRequestMenu", [&](auto menu) { menu->Init(user); });
  }

  // This week's match with the guilds given, starting and ending so many hours from now.
  Ref<GuildBattleMatchRecord> Match(List<std::string> guilds, double startsIn, double endsIn) {
    // Negative hours lie in the past: -3 and -2 make a battle that is over, 2 and 3 one that is
    // matched but not begun. The record is hung on the player's guild and also returned, so a
    // caller can still alter the same object, for instance to name a winner.
    const auto match = New<GuildBattleMatchRecord>();
    match->objectId = "match1";
    match->Season = week->Season;
    // Season and sub-season must both be the week's own for the menu to take the match as this
    // week's.
    match->SubSeason = week->SubSeason;
    match->StartDate = Util::GetServerTime().AddHours(startsIn);
    match->EndDate = Util::GetServerTime().AddHours(endsIn);
    for (const std::string& id : guilds) {
      const auto entry = New<GuildBattleGuildInfo>();
      entry->objectId = id;
      entry->Name = id == "g1" ? "Lanterns" : "Company of the Hollow Lantern Bearers";
      entry->BattleScore = 120;
      entry->OldBattleScore = 120;
      match->GuildInfos.Add(entry);
      match->GuildIDs.Add(id);
      // "g1" is the player's own guild. It stands among the match's guilds but is left out of the
      // opponents, so a match of "g1" alone has no opponent at all.
      if (id != "g1") {
        const auto other = New<GuildInfo>();
        other->objectId = id;
        other->Name = entry->Name;
        other->Level = 9;
        other->BattleScore = 98765;
        match->OpponentGuildInfos.Add(other);
      }
    }
    user->GuildInfo->MatchRecord = match;
    return match;
  }

  // Asks for activity in the scene rather than the node's own flag, so a widget counts as hidden
  // when one of its parents is switched off.
  static bool Shown(const NodeLike& node) { return node->GetNode()->IsActiveInScene(); }
  // Counts the calls still waiting. One removed by TakeCall no longer counts, so zero after a
  // TakeCall means that no second request was sent.
  int CallsTo(const std::string& function) const {
    return offline->calls.Count([&](const TestPlayerHost::Call& call) { return call.function == function; });
  }

  // Tests copy its season and sub-season into the guild to make a chosen time count as the choice
  // of this week.
  Ref<GuildBattleSeasonInfo> week;
};

}  // namespace

TEST_F(GuildBattleEntry, TheTimesOfferedAreTheEnabledRowsAtTheirPlaceOrTheOneTimeAlone) {
  MasterTable& tables = MasterTable::Instance();
  tables.GuildBattleTime = {Slot(0, false, 6, 20, 60, 60), Slot(1, true, 6, 20, 60, 60), Slot(2, true, 0, 14, 60, 60)};
  Handle<GuildBattleRequestMenu> menu = OpenMenu();
  EXPECT_FALSE(Shown(menu->oneTimeItem));
  // The disabled first row hides its item but keeps its place, so the other two stay at indices 1
  // and 2 and do not move up.
  EXPECT_EQ(menu->times.Select([](const Handle<GuildBattleTimeItem>& item) { return Shown(item); }),
            (List<bool>{false, true, true}));
  // With no time chosen yet, an item offers a request. The change button takes its place only
  // after the guild has chosen another time.
  EXPECT_TRUE(Shown(menu->times[1]->requestBtn));
  EXPECT_FALSE(Shown(menu->times[1]->changeBtn));
  // The day in the month-day form of the language's culture ("en-US"), no nought before a day below ten.
  EXPECT_EQ(menu->times[1]->time->GetText(), ClientUtil::GetLocalStr("LABEL_Saturday") + "(March 6) 20:00 ~ 21:00");
  Shot("guild-battle-entry-times");
  menu->Close();
  Settle();

  // One time alone: how long its battle lasts, in whole hours, and when the guild gathers.
  tables.GuildBattleTime = {Slot(0, false, 6, 20, 60, 60), Slot(5, true, 6, 19, 150, 90)};
  // The choice is looked up by the row's ID, 5, and not by its place in the list, which is 1.
  user->GuildInfo->Season = week->Season;
  user->GuildInfo->SubSeason = week->SubSeason;
  user->GuildInfo->BattleTimeID = 5;
  menu = OpenMenu();
  EXPECT_FALSE(Shown(menu->timesRoot));
  ASSERT_TRUE(Shown(menu->oneTimeItem));
  // The battle's 90 minutes are cut down to 1 whole hour, not rounded up to 2.
  EXPECT_EQ(menu->oneTimeItem->durationDesc->GetText(),
            ClientUtil::GetLocalStr("CODE_GUILDBATTLE_DURATION_DESC", false, 1));
  // Gathering ends where the battle starts: 150 minutes less the battle's 90 leaves 60, so from
  // 19:00 to 20:00.
  EXPECT_TRUE(Text::Contains(menu->oneTimeItem->startDesc->GetText(), "19:00 ~ 20:00"))
      << menu->oneTimeItem->startDesc->GetText();
  EXPECT_TRUE(Shown(menu->oneTimeItem->selected)) << "the guild's choice of this week";
  EXPECT_FALSE(Shown(menu->oneTimeItem->requestBtn));
  Shot("guild-battle-entry-one-time");
}

TEST_F(GuildBattleEntry, FromFridayAGuildWithoutAMatchWaitsForNextWeekWithTheChoiceBlocked) {
  // 4 March 2027 is a Thursday, so five seconds before midnight the phase for requests still runs.
  Util::SetServerTime(DateTime::ParseUtc("2027-03-04T23:59:55Z"));
  Handle<GuildBattleRequestMenu> menu = OpenMenu();
  EXPECT_TRUE(Shown(menu->stateRequestTimer));
  EXPECT_FALSE(Shown(menu->notMatchingDesc));
  Util::SetServerTime(DateTime::ParseUtc("2027-03-04T23:59:59Z"));  // which the clock passes by a second
  engine->StepFor(1.5f);                                            // the countdown reaches Friday and redraws
  EXPECT_TRUE(Shown(menu->notMatchingDesc));
  EXPECT_TRUE(Shown(menu->timeSelectorBlocker));
  EXPECT_FALSE(Shown(menu->requestDesc));
  // The selector stays in sight at half strength while the blocker lies over it, so the times can
  // be read but not chosen.
  EXPECT_FLOAT_EQ(menu->timeSelectorWidget->GetAlpha(), 0.5f);
  EXPECT_TRUE(Shown(menu->nextSeason));
  EXPECT_FALSE(Shown(menu->stateRequest));
  Shot("guild-battle-entry-not-matched");
}

TEST_F(GuildBattleEntry, AMemberWithoutTheRightIsToldWhoMayChooseAndAChoiceGoesToTheServer) {
  // An empty role gives the member no right to choose, so the request must end in a toast before
  // any call goes out.
  user->GuildInfo = GuildOf(user->objectId, "");
  Handle<GuildBattleRequestMenu> menu = OpenMenu();
  menu->RequestGuildBattle(0);
  EXPECT_EQ(CallsTo("GuildBattleRequest"), 0);
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("TOOLTIP_NEED_PERMISSION", false,
                                                        ClientUtil::GetLocalStr("GUILD_ROLE_MASTER") + ", " +
                                                            ClientUtil::GetLocalStr("GUILD_ROLE_SUBMASTER")));
  // This is a reference into the shared table, which outlives the test. The copy in kept is put
  // back after the rows are removed, or later tests would find nobody allowed to request.
  auto& rights = MasterTable::Instance().GuildFuncPermission;
  const auto kept = rights;
  rights.RemoveAll([](const auto& row) { return row->FuncName == "GuildBattleRequest"; });
  menu->RequestGuildBattle(0);
  EXPECT_EQ(hub->toasts.Last(), "Only for: ") << "no row names no roles, as every guild screen's refusal";
  rights = kept;
  menu->Close();
  Settle();

  user->GuildInfo = GuildOf(user->objectId, "Master");
  // Five is more than the guild has, so even its master is refused. Two is few enough for the next
  // request to go through.
  MasterTable::Const()->GBMinGuildMemberCnt = 5;
  menu = OpenMenu();
  menu->RequestGuildBattle(0);
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("Toast_ReqMoreGuildMembers", false, 5));
  MasterTable::Const()->GBMinGuildMemberCnt = 2;
  menu->RequestGuildBattle(1);
  TestPlayerHost::Call request = TakeCall("GuildBattleRequest");
  EXPECT_EQ(request.parameters["TimeID"], 1);
  EXPECT_EQ(request.parameters["GuildID"], "g1");
  // The player's queue copies the reply's guild into the player's before the screen hears of it.
  user->GuildInfo->Season = week->Season;
  user->GuildInfo->SubSeason = week->SubSeason;
  user->GuildInfo->BattleTimeID = 1;
  // The reply itself is empty: the new selection is drawn from the guild record set just above,
  // not from anything in the answer.
  request.finish(Answered({}));
  Settle();
  EXPECT_TRUE(Shown(menu->times[1]->selected));
  // Once one time is chosen, the other items trade their request button for the change button.
  EXPECT_TRUE(Shown(menu->times[0]->changeBtn));
  EXPECT_FALSE(Shown(menu->times[0]->requestBtn));
}

TEST_F(GuildBattleEntry, AResultWithOneGuildFailedToMatchAndAnUndecidedOneIsAskedFor) {
  // The battle is over and only the own guild took part. That is settled without the server, so no
  // record is requested.
  Match({"g1"}, -3, -2);
  Handle<GuildBattleRequestMenu> menu = OpenMenu();
  EXPECT_TRUE(Shown(menu->resultRoot));
  EXPECT_TRUE(Shown(menu->matchFailedRoot));
  EXPECT_FALSE(Shown(menu->result));
  EXPECT_EQ(CallsTo("GetGuildBattleRecord"), 0);
  menu->Close();
  Settle();

  // With a second guild the same past battle has a winner to find. The record names none, and that
  // makes the menu ask.
  Match({"g1", "g2"}, -3, -2);
  menu = OpenMenu();
  EXPECT_TRUE(Shown(menu->result));
  EXPECT_FALSE(Shown(menu->matchFailedRoot));
  TestPlayerHost::Call ask = TakeCall("GetGuildBattleRecord");
  EXPECT_EQ(ask.parameters["MatchRecordID"], "match1");
  // The trip through a dictionary builds a separate record, so naming the winner in it leaves the
  // player's own record undecided until the reply arrives.
  const auto decided =
      Util::RecordFrom<GuildBattleMatchRecord>(Value(Util::ObjectToDic(Ref<Object>(user->GuildInfo->MatchRecord))));
  decided->WinnerGuild = "g1";
  decided->BattleResult->Winner = "g1";
  ask.finish(Answered({{"MatchRecord", Value(Util::ObjectToDic(Ref<Object>(decided)))}}));
  Settle();
  EXPECT_EQ(user->GuildInfo->MatchRecord->WinnerGuild, "g1");
  EXPECT_EQ(CallsTo("GetGuildBattleRecord"), 0) << "a decided record is not asked for again";
  Shot("guild-battle-entry-result");
}

TEST_F(GuildBattleEntry, TheRecordsAreFetchedOncePerGuildWithThisWeeksDecidedMatchFirst) {
  // Naming the winner makes this week's match a decided one, which is the condition for placing it
  // ahead of the fetched records.
  Match({"g1", "g2"}, -3, -2)->WinnerGuild = "g2";
  Handle<GuildBattleRequestMenu> menu = OpenMenu();
  menu->ShowGuildRecords();
  TestPlayerHost::Call fetch = TakeCall("GetGuildBattleRecords");
  const Dict older{{"objectId", "old"},
                   {"GuildIDs", List<Value>{"g1", "g2"}},
                   {"WinnerGuild", "g1"},
                   {"GuildInfos", List<Value>{Dict{{"objectId", "g1"}, {"BattleScore", 120}}}}};
  // Of the three entries only the first is a usable record: a plain string and a record with
  // nothing but an ID are dropped. The reply does not hold "match1", so its place at the head of
  // the list comes from the player's guild.
  fetch.finish(Answered({{"GuildBattleMatchRecord", List<Value>{older, "not a record", Dict{{"objectId", "bare"}}}}}));
  Settle();
  const Handle<GuildBattleRecordsPopup> popup = Scenes::Find<GuildBattleRecordsPopup>();
  ASSERT_TRUE(popup);
  const List<std::string> ids = popup->recordUIList->GetDataList<Ref<GuildBattleMatchRecord>>().Select(
      [](const Ref<GuildBattleMatchRecord>& record) { return record->objectId; });
  EXPECT_EQ(ids, (List<std::string>{"match1", "old"}));
  // The popup must be gone before the second look, or the last check would find this one and prove
  // nothing.
  popup->Close();
  Settle();
  menu->ShowGuildRecords();
  Settle();
  EXPECT_EQ(CallsTo("GetGuildBattleRecords"), 0) << "the second look asks nothing";
  EXPECT_TRUE(Scenes::Find<GuildBattleRecordsPopup>());
}

TEST_F(GuildBattleEntry, TheHonourRankIsAskedOnceAndAGuildWithoutScoreHasNone) {
  Handle<GuildBattleRequestMenu> menu = OpenMenu();
  // Until the answer comes the rank reads "-" and its button is dead.
  EXPECT_EQ(menu->rank->GetText(), "-");
  EXPECT_FALSE(menu->rankBtn->IsInteractable());
  TestPlayerHost::Call ask = TakeCall("GetGuildRankHonor");
  EXPECT_EQ(ask.parameters["BattleScore"], 120);
  // The rank arrives as text, not as a number.
  ask.finish(Answered({{"rank", "7"}}));
  Settle();
  EXPECT_EQ(menu->rank->GetText(), "7");
  EXPECT_TRUE(menu->rankBtn->IsInteractable());
  // A score of zero hides the rank even though 7 is already known, and it does so without asking
  // again.
  user->GuildInfo->BattleScore = 0;
  menu->UpdateState();
  EXPECT_EQ(menu->rank->GetText(), "-");
  EXPECT_EQ(CallsTo("GetGuildRankHonor"), 0);
}

TEST_F(GuildBattleEntry, AGuildKnownUnrankedIsAskedAgainOnceItHasScored) {
  user->GuildInfo->BattleScore = 0;
  Handle<GuildBattleRequestMenu> menu = OpenMenu();
  // The server's "-1" stands for no rank. It is kept as an answer, so a redraw at score zero sends
  // no second request.
  TakeCall("GetGuildRankHonor").finish(Answered({{"rank", "-1"}}));
  Settle();
  EXPECT_EQ(menu->rank->GetText(), "-");
  menu->UpdateState();
  EXPECT_EQ(CallsTo("GetGuildRankHonor"), 0);
  // A score above zero makes the kept "-1" out of date. The menu asks again and shows "-" until
  // the new answer is in.
  user->GuildInfo->BattleScore = 30;  // its first battle won
  menu->UpdateState();
  EXPECT_EQ(menu->rank->GetText(), "-") << "never the unranked -1";
  TakeCall("GetGuildRankHonor").finish(Answered({{"rank", "4"}}));
  Settle();
  EXPECT_EQ(menu->rank->GetText(), "4");
}

TEST_F(GuildBattleEntry, ANewSeasonIsAnnouncedOnceAndBackClosesTheAnnouncementFirst) {
  // A last seen season of 3 is behind the running 4, and this difference opens the announcement.
  Preferences::SetInt("LastGuildBattleSeason", 3);
  Handle<GuildBattleRequestMenu> menu = OpenMenu();
  ASSERT_TRUE(Shown(menu->seasonStartNoticePopup));
  EXPECT_EQ(menu->newSeasonTitle->GetText(), ClientUtil::GetLocalStr("CODE_Label_Season", false, 4));
  // The end date is passed as year, month and day, here 2027, 4 and 1, the season's EndDate as it
  // stands.
  EXPECT_EQ(menu->newSeasonEndDate->GetText(), ClientUtil::GetLocalStr("CODE_Label_SeasonEnd", false, 2027, 4, 1));
  Shot("guild-battle-entry-new-season");
  // The first request to close is used up by the announcement; the menu beneath stays open.
  menu->ReqClose();
  EXPECT_FALSE(Shown(menu->seasonStartNoticePopup));
  EXPECT_FALSE(menu->sceneClosed);
  menu->Close();
  Settle();
  menu = OpenMenu();
  EXPECT_FALSE(Shown(menu->seasonStartNoticePopup));
}

TEST_F(GuildBattleEntry, TheMatchedPhaseShowsTheOpponentsAndTheBattleBothGuildsAndTheWayIn) {
  Match({"g1", "g2"}, 2, 3);
  Handle<GuildBattleRequestMenu> menu = OpenMenu();
  EXPECT_TRUE(Shown(menu->readyRoot));
  // This list holds opponents only, so a match of two guilds fills one slot and leaves the second
  // hidden. In the battle phase both guilds have a viewer.
  EXPECT_TRUE(Shown(menu->matchedGuilds[0]));
  EXPECT_FALSE(Shown(menu->matchedGuilds[1]));
  EXPECT_TRUE(Shown(menu->stateMatchTimer));
  EXPECT_FALSE(Shown(menu->enterBtn));
  Shot("guild-battle-entry-matched");
  // The clock is moved to the start itself and the engine stepped past a full second, so the
  // menu's countdown runs out and redraws it as the battle phase without being reopened.
  Util::SetServerTime(user->GuildInfo->MatchRecord->StartDate);
  engine->StepFor(1.5f);
  EXPECT_TRUE(Shown(menu->battleRoot));
  EXPECT_TRUE(Shown(menu->matchedGuildViewers[0]));
  EXPECT_TRUE(Shown(menu->matchedGuildViewers[1]));
  EXPECT_TRUE(Shown(menu->enterBtn));
  EXPECT_TRUE(Shown(menu->setBattleSettingNoti)) << "no deck registered for the battle";
  Shot("guild-battle-entry-battle");
}

TEST_F(GuildBattleEntry, TheRulesReadEveryNumberedParagraphOfBothParts) {
  Handle<GuildBattleRequestMenu> menu = OpenMenu();
  menu->ShowGameRule();
  Settle();
  const Handle<OkPopupBox> box = Scenes::Find<OkPopupBox>();
  ASSERT_TRUE(box);
  const std::string& text = box->label->GetText();
  // A sample from the beginning and the later paragraphs of each part shows that the text does not
  // stop after the first paragraph or the first part.
  for (const char* key : {"GUILD_BATTLE_RULE_DESC_TITLE", "GUILD_BATTLE_RULE_DESC1", "GUILD_BATTLE_RULE_DESC3",
                          "GUILD_BATTLE_BATTLE_RULE_DESC_TITLE", "GUILD_BATTLE_BATTLE_RULE_DESC2"}) {
    EXPECT_TRUE(Text::Contains(text, ClientUtil::GetLocalStr(key))) << key;
  }
  Shot("guild-battle-entry-rules");
}
