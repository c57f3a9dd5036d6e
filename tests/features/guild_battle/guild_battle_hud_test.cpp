// The bars over the guild battle's map: the top bar's kills and scores, the contribution gauge, the log and the
// member list.
#include <cmath>
#include <limits>

#include "base/scope_exit.h"
#include "core/local_text.h"
#include "core/rooms/room_states.h"
#include "core/server_clock.h"
#include "data/master/general_reward.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_info.h"
#include "features/guild_battle/guild_battle_hud.h"
#include "features/guild_battle/guild_battle_map_fixture.h"
#include "features/guild_battle/guild_battle_tile.h"
#include "platform/widgets/label.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

// The killer's name carries a number after a hash, "Killer6#06" for stamp 6, while the fallen
// one's has none. The stamp thus serves as both time and identity, so a test can tell which log a
// row shows.
Ref<KillLog> Kill(int64_t stamp, const std::string& killerGuild) {
  const auto log = New<KillLog>();
  log->Killer = Format("Killer{0}#0{0}", stamp);
  log->DieUser = Format("Fallen{0}", stamp);
  log->KillerGuildId = killerGuild;
  log->timeStamp = stamp;
  return log;
}

TEST_F(GuildBattleMap, TheTopBarShowsTheLatestFiveKillsOldestFirstInTheirSidesColours) {
  user->GuildInfo = New<GuildInfo>();
  user->GuildInfo->objectId = "ours";
  List<Ref<KillLog>> logs;
  // Seven kills come in mixed order. Sorting by stamp and keeping the latest five drops 1 and 2
  // and leaves 3 to 7, so neither arrival order nor the first five can pass. Stamp 6 is our kill,
  // 7 a third guild's, and the rest belong to "theirs".
  for (const int stamp : {4, 1, 7, 2, 6, 3, 5})
    logs.Add(Kill(stamp, stamp == 6 ? "ours" : stamp == 7 ? "third" : "theirs"));
  List<int64_t> shown;
  for (const Ref<KillLog>& log : GBTopBar::LatestKills(logs)) shown.Add(log->timeStamp);
  EXPECT_EQ(shown, (List<int64_t>{3, 4, 5, 6, 7}));

  GBTopBar& bar = *screen->topBar_2Guild;
  // The bar has to know the player's guild before the logs come, since each row's colours depend
  // on which side the killer is on.
  bar.Init(user, screen->guildInfos);
  bar.UpdateKillLogs(logs, screen->outerTilePointer);
  const List<Handle<UIListItemKillLog>> rows = bar.killLogList->GetAllItems<UIListItemKillLog>();
  ASSERT_EQ(rows.Count(), 5);
  // Rows run from the oldest down, so index 3 is stamp 6 and index 4 is stamp 7.
  EXPECT_EQ(rows[3]->killer->ShownText(), "Killer6") << "the name without its number";
  EXPECT_EQ(rows[3]->killer->GetColor(), GuildBattleTile::BLUE_NAME);
  EXPECT_EQ(rows[3]->dieUser->GetColor(), GuildBattleTile::RED_NAME);
  EXPECT_EQ(rows[4]->killer->GetColor(), GuildBattleTile::RED_NAME) << "a third guild's kill is no win of ours";
  EXPECT_EQ(rows[4]->dieUser->GetColor(), GuildBattleTile::BLUE_NAME);
  EXPECT_EQ(screen->outerTilePointer->nonOverlapWidgets.Count(), 5) << "the arrows keep clear of every row";
}

// The scores reach the bar while it is out of sight, as it is when the first state comes; a viewer no guild uses
// shows none.
TEST_F(GuildBattleMap, TheTopBarTakesEachGuildsScoreWhileItIsOutOfSight) {
  user->GuildInfo = New<GuildInfo>();
  user->GuildInfo->objectId = "ours";
  // Hiding the parent puts the whole bar out of the scene, so a score that waited for the bar to
  // be shown would be missing below.
  screen->topUIRoot->SetActive(false);
  GBTopBar& bar = *screen->topBar_3Guild;
  ASSERT_EQ(bar.otherGuildViews.Count(), 2);
  // Both viewers start switched off, so the state checked at the end is what Init left behind.
  for (const Handle<GBGuildViewer>& viewer : bar.otherGuildViews) viewer->SetActive(false);
  bar.Init(user, screen->guildInfos);
  // The first argument is the own score and the list holds the scores by guild index. "theirs" has
  // index 0 and "ours" index 1, so the other viewer takes 7, and the list's 5 must not spill into
  // the unused second one.
  bar.UpdateBattleScore(5, {7, 5});
  EXPECT_EQ(bar.myGuildViewer->battleScore->GetText(), "5");
  EXPECT_EQ(bar.otherGuildViews[0]->battleScore->GetText(), "7");
  EXPECT_FALSE(bar.otherGuildViews[1]->IsActive());
  EXPECT_EQ(bar.otherGuildViews[1]->battleScore->GetText(), "") << "the unused slot";
}

TEST_F(GuildBattleMap, TheContributionGaugeStepsUpToTheNextRewardAndStopsAtTheLast) {
  List<Ref<MasterGuildPvPReward>>& rows = MasterTable::Instance().MasterGuildPvPReward;
  // The table's own rows are replaced, so the steps depend on nothing but the three limits below.
  rows.Clear();
  for (const auto& [step, least] : {std::pair{1, 100}, {2, 300}, {3, 600}}) {
    const auto row = New<MasterGuildPvPReward>();
    row->ID = step;
    row->Type = "ContributionPoint_Win";
    row->Step = step;
    // A step is reached only when the points exceed this limit: 600 points leave the player at
    // step 2, and 601 bring step 3.
    row->MinContribution = least;
    const auto gold = New<GeneralReward>();
    gold->RewardType = "Gold";
    gold->RewardValue = step * 100;
    row->Rewards = {gold};
    rows.Add(row);
  }
  GuildBattleContributionViewer& viewer = *screen->contributionViewer;
  viewer.father = hub;
  viewer.SetActive(true);
  viewer.UpdateUI(nullptr, true, 0);
  EXPECT_EQ(viewer.LBTitle->ShownText(), Format(ClientUtil::GetLocalStr("Title_GuildBattle_Personal_Reward"), 0));
  // At step 0 the gauge runs to the first limit, 100.
  EXPECT_EQ(viewer.contiributionProgress->mMax, 100);
  EXPECT_EQ(viewer.GetCurStep(), 0);

  // Brings the points to 50 and then clears the toasts, so that the next update's gain can be
  // checked alone: 150 less 50 is 100.
  viewer.UpdateUI(nullptr, false, 50);
  hub->toasts.Clear();
  viewer.UpdateUI(nullptr, false, 150);
  EXPECT_EQ(hub->toasts,
            (List<std::string>{Format(ClientUtil::GetLocalStr("Toast_GuildBattle_GetContributionPoint"), 100)}));
  // The gauge needs time to move on. Passing 100 ends the first step, after which it runs to 300
  // with 150 as its target, the total points and not the 50 beyond the step.
  engine->StepFor(2);
  EXPECT_EQ(viewer.contiributionProgress->mMax, 300) << "the next step's gauge";
  EXPECT_EQ(viewer.contiributionProgress->mTarget, 150);
  EXPECT_EQ(viewer.LBTitle->ShownText(), Format(ClientUtil::GetLocalStr("Title_GuildBattle_Personal_Reward"), 1));

  viewer.UpdateUI(nullptr, false, 600);
  EXPECT_EQ(viewer.GetCurStep(), 2) << "exactly at the last step's points";
  viewer.UpdateUI(nullptr, false, 601);
  EXPECT_EQ(viewer.GetCurStep(), 3);
  EXPECT_TRUE(viewer.LBOnMax->IsActive());
  EXPECT_EQ(viewer.LBOnMax->ShownText(), "601(MAX)");
  hub->toasts.Clear();
  // The same total again is a gain of zero, and such an update must stay silent.
  viewer.UpdateUI(nullptr, false, 601);
  EXPECT_TRUE(hub->toasts.Empty()) << "no points, no toast";
}

TEST_F(GuildBattleMap, ALogLineTellsItsAgeAndTheRoomsNewsNamesItsArtifact) {
  const DateTime now = DateTime::ParseUtc("2027-01-09T20:00:00Z");
  // Turns an age in seconds into the stamp a log would carry, in milliseconds, and reads it
  // against a fixed time, so the result does not hang on the clock.
  const auto Age = [&](double seconds) {
    const int64_t stamp = static_cast<int64_t>(Util::TotalMilliSeconds(now.AddSeconds(-seconds)));
    return UIListItemTextLog::AgeText(stamp, now);
  };
  EXPECT_EQ(Age(59), ClientUtil::GetLocalStr("JUST_NOW"));
  EXPECT_EQ(Age(60), Format(ClientUtil::GetLocalStr("MINUTES_AGO"), 1));
  // Ages are cut down to whole units: 23 hours and 59 minutes read as 23 hours, and 25 hours as 1
  // day.
  EXPECT_EQ(Age(23 * 3600 + 59 * 60), Format(ClientUtil::GetLocalStr("HOURS_AGO"), 23));
  EXPECT_EQ(Age(25 * 3600), Format(ClientUtil::GetLocalStr("DAYS_AGO"), 1));

  const Handle<UIListItemTextLog> row = Show<Widget>(R"(<Widget component="UIListItemTextLog" size="400 30">
      <Label id="label" maxWidth="400" maxLines="1"/></Widget>)")
                                            ->GetNode()
                                            ->Get<UIListItemTextLog>();
  const auto line = New<TextLog>();
  line->type = "System";
  // A system line's value is a text key, optionally followed by a comma and an argument. Here the
  // row shows the text of the key, in grey.
  line->value = "GB_TIME_LEFT,Artifact:0";
  row->Apply(line);
  EXPECT_EQ(row->label->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(row->label->ShownText(), ClientUtil::GetLocalStr("GB_TIME_LEFT"));
  line->value = "FeverTimeStart";
  row->Apply(line);
  EXPECT_EQ(row->label->GetColor(), (Color{1, 1, 1, 1})) << "the fever keeps the line's own colour";
  line->type = "UserChat";
  // Colour codes in a chat line must appear as typed, so the row turns markup off. The empty
  // brackets in front are there because the line has no sender's name.
  line->value = "[FF0000]red[-]";
  row->Apply(line);
  EXPECT_FALSE(row->label->markup) << "a member's words colour nothing";
  EXPECT_EQ(row->label->ShownText(), "[] : [FF0000]red[-]");
  // The same row is used again on purpose: markup has to be switched back on, or a row that once
  // held chat would print the codes of later lines.
  line->type = "Notice";
  row->Apply(line);
  EXPECT_TRUE(row->label->markup) << "the reused row reads codes again for any line but a member's";
  EXPECT_EQ(row->label->GetText(), "[] : [FF0000]red[-]") << "a line of no known kind leaves the text";
}

TEST_F(GuildBattleMap, TheMemberListAddsPlayersAsTheyComeAndGreysThoseWhoLeave) {
  const Handle<GuildBattleUserList> list = Show<Widget>(R"(<Widget component="GuildBattleUserList" size="300 400">
      <Column id="grid" anchor="fill" gap="4">
        <Widget id="elementTemplate" component="GuildBattleUserListElement" size="280 30">
          <Label id="userName" maxWidth="280" maxLines="1"/>
        </Widget>
      </Column></Widget>)")
                                               ->GetNode()
                                               ->Get<GuildBattleUserList>();
  Settle();
  const auto Player = [](const std::string& id, const std::string& name) {
    const auto player = New<GuildPlayerState>();
    player->objectId = id;
    player->nickname = name;
    return player;
  };
  // The handlers are called directly with the room's key as second argument, and the list files
  // its entries under that key.
  list->PlayersOnOnAdd(Player("ann", "Ann#0001"), "ann");
  list->PlayersOnOnAdd(Player("bo", "Bo#0002"), "bo");
  ASSERT_EQ(list->dic.Count(), 2);
  EXPECT_EQ(list->dic["bo"]->userName->ShownText(), "Bo#0002");
  // Only adding writes a name, so a changed nickname leaves the entry as it was.
  list->PlayersOnOnChange(Player("bo", "Bo the Bold"), "bo");
  EXPECT_EQ(list->dic["bo"]->userName->ShownText(), "Bo#0002") << "a change is no new entry";
  // The removed player's state is null here, so the entry has to be found by its key alone.
  list->PlayersOnOnRemove(nullptr, "ann");
  EXPECT_EQ(list->dic["ann"]->userName->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_TRUE(list->dic["ann"]->IsActive()) << "who left stays in the list";
  EXPECT_NE(list->dic["bo"]->userName->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1})) << "who stays keeps the colour";
}

// The bosses rise at the room's start plus their minutes, shown in the device's own zone in the form of the texts'
// culture, and the times read the same however long ago the server's clock was last heard.
TEST_F(GuildBattleMap, TheBossTimesReadInTheDevicesZoneAtEveryLook) {
  DateTime now = kNow;
  // The source reads the local variable by reference, so moving now moves the device's clock.
  Clock::SetSource([&now] { return now; });
  Clock::SetZone(TimeSpan::FromHours(1));
  // The offset has to be taken again after the zone changes, both here and when the zone is put
  // back.
  Util::SetTimeZoneOffset();
  // Declared after now, so it runs before now is destroyed. The clock would otherwise keep a
  // source that refers to a dead variable.
  const ScopeExit restore([] {
    Clock::SetZone(std::nullopt);
    Clock::SetSource({});
    Util::SetTimeZoneOffset();
  });
  Util::SetServerTime(kNow);
  // The room starts at 20:00 UTC. The bosses come 20 and 40 minutes later, and the zone adds an
  // hour: 9:20 and 9:40 in the evening.
  battle.StartDate = GuildBattleRules::DateText(DateTime(2027, 1, 9, 20, 0, 0));
  // Builds the tooltip anew at each call and keeps only the lines with " - ", which are the
  // bosses' own.
  const auto bossLines = [&] {
    screen->SetBossTimerTooltip(battle);
    return Text::Split(screen->bossAppearTooltip->desc, '\n').Where([](const std::string& line) {
      return Text::Contains(line, " - ");
    });
  };
  const List<std::string> justHeard = bossLines();
  // Three minutes pass on the device with no new word from the server. It is then 20:33, still
  // between the two bosses, so neither times nor colours may change.
  now = now.AddMinutes(3);
  EXPECT_EQ(justHeard,
            (List<std::string>{"[FFCC77]Boss 1 - 1/9/2027 9:20:00 PM[-]", "[FFFFFF]Boss 2 - 1/9/2027 9:40:00 PM[-]"}))
      << "in the general form of the texts' culture";
  EXPECT_EQ(bossLines(), justHeard);
}

}  // namespace
