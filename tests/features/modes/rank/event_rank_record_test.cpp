/*
 * Applies one record to a rank row again and again, changing its rank, its season ID or the
 * season's dates, and checks which of the row's two faces shows: main with the player's details,
 * or empty. The season is a row of the shared master table, so its dates are saved first and put
 * back at the end.
 */
#include "features/modes/rank/event_rank_record.h"

#include "core/server_clock.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_table.h"
#include "data/player/rank_records.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// Only an entry of the abyss crack that runs now is shown; the first three ranks show their medal's number.
TEST_F(ScreenTest, AnAbyssCrackRecordShowsEntriesOfTheRunningSeasonWithTheFirstThreeByTheirMedals) {
  // The three labels share the id colorRankNum and are reached as an array in the order written
  // here, so index 0 belongs to rank 1.
  const Handle<UIListItem_EventRankRecord> row = Show<UIListItem_EventRankRecord>(R"(
    <Widget component="UIListItem_EventRankRecord" size="480 92">
      <Widget id="empty"/>
      <Widget id="main">
        <Row id="nameTable"><Plate id="userLevelBG" size="44 24"><Label id="level"/></Plate><Label id="nickName"/></Row>
        <Label id="userTitle"/><Label id="rankNum"/>
        <Label id="colorRankNum"/><Label id="colorRankNum"/><Label id="colorRankNum"/>
        <Use template="Cards/SimpleCard" id="cardViewer"/>
      </Widget>
    </Widget>)");
  ASSERT_TRUE(row);
  const Ref<MasterAbyssCrack> season = MasterTable::Instance().MasterAbyssCrack.First();
  const ServerDateTime begin = season->BeginDate;
  const ServerDateTime end = season->EndDate;
  const DateTime now = Util::GetServerTime();
  // A window from a day before to a day after the server's present time makes the season run
  // whatever dates its data holds.
  season->BeginDate = ServerDateTime::FromServerTime(now.AddDays(-1));
  season->EndDate = ServerDateTime::FromServerTime(now.AddDays(1));

  const auto entry = New<UserEventRankRecord>();
  entry->MasterID = season->ID;
  entry->Nickname = "Mira";
  entry->Level = 42;
  struct Case {
    int rank;
    int medal;  // the shown medal label, -1 for none
  };
  // Rank 3 lights label 2 with the text "3" and hides rankNum; rank 4 is the first to use the
  // plain number. Rank 0 must not be taken for a medal place, and shows as "0".
  for (const Case& each : {Case{1, 0}, {3, 2}, {4, -1}, {0, -1}}) {
    entry->Rank = each.rank;
    row->Apply(entry);
    EXPECT_TRUE(row->main->IsActive());
    EXPECT_FALSE(row->empty->IsActive());
    EXPECT_EQ(row->nickName->GetText(), "Mira");
    EXPECT_EQ(row->level->GetText(), "42");
    EXPECT_EQ(row->rankNum->IsActive(), each.medal < 0) << each.rank;
    // With a medal of -1 no index matches, so all three labels must be off; this also catches a
    // medal left lit by the previous case on the reused row.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row->colorRankNum[i]->IsActive(), i == each.medal) << each.rank << " " << i;
    if (each.medal >= 0) EXPECT_EQ(row->colorRankNum[each.medal]->GetText(), ToText(each.rank));
    if (each.medal < 0) EXPECT_EQ(row->rankNum->GetText(), ToText(each.rank));
  }

  // The season still runs here, so the ID alone makes the row empty.
  entry->MasterID = season->ID + 1000;
  row->Apply(entry);
  EXPECT_TRUE(row->empty->IsActive()) << "an entry of another season";
  EXPECT_FALSE(row->main->IsActive());

  entry->MasterID = season->ID;
  // The ID matches again and the end now lies a day back, so this time the dates alone decide.
  season->EndDate = ServerDateTime::FromServerTime(now.AddDays(-1));
  row->Apply(entry);
  EXPECT_TRUE(row->empty->IsActive()) << "a season that has ended";
  season->BeginDate = begin;
  season->EndDate = end;
}

}  // namespace
