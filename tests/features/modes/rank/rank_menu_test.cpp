/*
 * Adds five closed events to the shared master table for the length of each test, then checks how
 * the rank menu sorts a server's list of winners. ReadWinners fills one list of winners and one of
 * series, and returns the index of the series to show first. PageOf then picks one series' winners
 * out of that list.
 */
#include "features/modes/rank/rank_menu.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_rank.h"
#include "data/master/master_table.h"
#include "data/player/rank_event_records.h"
#include "ui/screen_fixture.h"

namespace {

// Four finished events of two series, sent in the order A, B, A, A, and one of series C whose ranks are settled at
// the very moment asked about.
class RankMenuWinners : public ScreenTest {
 protected:
  RankMenuWinners() {
    List<Ref<MasterRank>>& events = MasterTable::Instance().MasterRank;
    // The RankIDs in the replies count from here, and the destructor removes the rows from here.
    first = events.Count();
    for (const char* type : {"A", "B", "A", "A", "C"}) {
      const auto event = New<MasterRank>();
      event->Type = type;
      event->Enabled = true;
      event->CloseTime = ServerDateTime::FromServerTime(now.AddDays(-1));
      events.Add(event);
    }
    const int wait = MasterTable::Const()->RankClaimRewardWaitTimeMinute;
    // The wait ends exactly at `now`, which must still count as unsettled; one minute later it is
    // over.
    events.Last()->CloseTime = ServerDateTime::FromServerTime(now.AddMinutes(-wait));
  }
  // The 5 must match the number of types listed in the constructor.
  ~RankMenuWinners() override { MasterTable::Instance().MasterRank.RemoveRange(first, 5); }

  Value Winner(int event, const std::string& name) const {
    return Dict{{"RankID", first + event}, {"Nickname", name}, {"Score", 900.5}, {"Rank", 7}};
  }

  DateTime now = DateTime(2031, 3, 4, 12, 0, 0);
  int first = 0;
};

TEST_F(RankMenuWinners, SettledEventsMakeAPageASeriesAndThePageFirstShownIsTheLastNewSeriesMet) {
  const List<Value> reply = {Winner(0, "a1"), Winner(1, "b1"), Winner(2, "a2"),
                             Winner(3, "a3"), Winner(4, "c1"), Dict{{"RankID", 100000}, {"Nickname", "gone"}}};
  List<Ref<FiddleRankUserInfo>> winners;
  List<std::string> series;
  // 1 is the place of B in the series list: the later A events add no new series.
  EXPECT_EQ(RankMenu::ReadWinners(reply, now, winners, series), 1);
  EXPECT_EQ(series, (List<std::string>{"A", "B"})) << "an event settled only now, or unknown, is left out";
  ASSERT_EQ(winners.Count(), 4);
  // The reply gives rank 7 for each of them, so the 1 is not taken from it.
  EXPECT_TRUE(winners.All([](const Ref<FiddleRankUserInfo>& winner) { return winner->Rank == 1; }));

  const auto names = [](const List<Ref<FiddleRankUserInfo>>& page) {
    return page.Select([](const Ref<FiddleRankUserInfo>& winner) { return winner->Nickname; });
  };
  EXPECT_EQ(names(RankMenu::PageOf(winners, "A")), (List<std::string>{"a3", "a2", "a1"}));
  EXPECT_EQ(names(RankMenu::PageOf(winners, "B")), List<std::string>{"b1"});

  // A minute later the last event's ranks are settled too, and its series is the newest.
  winners.Clear();
  series.Clear();
  EXPECT_EQ(RankMenu::ReadWinners(reply, now.AddMinutes(1), winners, series), 2);
  EXPECT_EQ(series, (List<std::string>{"A", "B", "C"}));
}

}  // namespace
