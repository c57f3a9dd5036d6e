/*
 * Checks how PvPPage numbers its seasons, tells their state, and ranks players within them. Times
 * are passed in as arguments, so the borders are tried to the second without a clock. For ranking,
 * ApplyRankReply fills the shared cache from a server reply, and ReCalcPvPRank then sorts it and
 * places the player's own record.
 */
#include "data/client/rankings/pvp_season.h"

#include "core/local_text.h"
#include "data/master/const_value.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "ui/screen_fixture.h"

namespace {

using State = PvPPage::SeasonState;

// The shipped first season begins on Monday 1 January 2024; the settlement takes RankClaimRewardWaitTimeMinute.
class PvPSeasonTest : public ScreenTest {
 protected:
  // The cache and the player's rank are static, so without this one test's leavings would reach
  // the next.
  PvPSeasonTest() {
    PvPPage::PvPTopInfos.Clear();
    PvPPage::MyRank = std::numeric_limits<int>::max();
  }
  static int Wait() { return MasterTable::Const()->RankClaimRewardWaitTimeMinute; }

  static Ref<PvPRankRecord> Record(const std::string& owner, int points, int season = 0) {
    auto record = New<PvPRankRecord>();
    record->Owner = owner;
    record->PvPPoint = points;
    record->Season = season;
    return record;
  }
};

TEST_F(PvPSeasonTest, SeasonsAreTwoWeeksFromTheFirstMonday) {
  const DateTime monday(2024, 1, 1);
  struct Case {
    DateTime now;
    int season;
    DateTime begin;
  };
  // The number counts whole fortnights since the first Monday: 13 days and 23 hours give 0, 14
  // days give 1. The season closes after 7 days, yet its number holds through the second week.
  for (const Case& c :
       {Case{monday, 0, monday}, Case{DateTime(2024, 1, 7, 23, 59), 0, monday}, Case{monday.AddDays(7), 0, monday},
        Case{monday.AddDays(13).AddHours(23), 0, monday}, Case{monday.AddDays(14), 1, monday.AddDays(14)},
        Case{DateTime(2024, 1, 21, 23, 59), 1, monday.AddDays(14)}}) {
    const Ref<PvPSeasonInfo> season = PvPPage::GetSeasonAt(c.now);
    EXPECT_EQ(season->Season, c.season) << c.now.ToString();
    EXPECT_EQ(season->BeginDate, c.begin) << c.now.ToString();
    EXPECT_EQ(season->EndDate, c.begin.AddDays(7)) << c.now.ToString();
  }
  const Ref<PvPSeasonInfo> before = PvPPage::GetSeasonAt(DateTime(2023, 12, 31, 23, 59));
  EXPECT_EQ(before->Season, -1);
  EXPECT_EQ(before->BeginDate, DateTime(2000, 1, 1));
  EXPECT_EQ(PvPPage::GetSeasonStateAt(*before, DateTime(2023, 12, 31)), State::Invalid);
}

TEST_F(PvPSeasonTest, AStateHoldsFromItsStartUntilTheNextOnesStart) {
  const DateTime monday(2024, 1, 1);
  const Ref<PvPSeasonInfo> first = PvPPage::GetSeasonAt(monday.AddDays(3));
  const DateTime closed = monday.AddDays(7);
  // Each change is tried a second before and on the moment itself. The season closes at 8 January
  // 00:00 and is settled for Wait() minutes. From 15 January its info is Invalid, and GetSeasonAt
  // must be asked anew.
  for (auto [now, state] : {std::pair{monday, State::DuringSeason},
                            {closed.AddSeconds(-1), State::DuringSeason},
                            {closed, State::Calculating},
                            {closed.AddMinutes(Wait()).AddSeconds(-1), State::Calculating},
                            {closed.AddMinutes(Wait()), State::WaitNextSeason},
                            {monday.AddDays(14).AddSeconds(-1), State::WaitNextSeason},
                            {monday.AddDays(14), State::Invalid},
                            {monday.AddSeconds(-1), State::Invalid}}) {
    EXPECT_EQ(PvPPage::GetSeasonStateAt(*first, now), state) << now.ToString();
  }
  EXPECT_EQ(PvPPage::GetSeasonStateAt(*PvPPage::GetSeasonAt(monday.AddDays(14)), monday.AddDays(14)),
            State::DuringSeason);
}

TEST_F(PvPSeasonTest, ARecordsTierGoesByPointsThenByRankThenToTheOpenTier) {
  const auto tierOf = [](int points, int rank) {
    auto record = New<PvPRankRecord>();
    record->PvPPoint = points;
    record->Rank = rank;
    return record->GetPvPTier()->Name;
  };
  EXPECT_EQ(tierOf(0, 1), "PVP_TIER_BRONZE") << "points decide first, even for the first place";
  // The border is 1950 points. From there rank alone decides: up to 10 is Champion, 11 to 100
  // Grandmaster, anything beyond Master, so even 5000 points at rank 11 give Grandmaster.
  EXPECT_EQ(tierOf(1949, 5), "PVP_TIER_DIAMOND");
  EXPECT_EQ(tierOf(1950, 1), "PVP_TIER_CHAMPION");
  EXPECT_EQ(tierOf(1950, 10), "PVP_TIER_CHAMPION");
  EXPECT_EQ(tierOf(5000, 11), "PVP_TIER_GRANDMASTER");
  EXPECT_EQ(tierOf(1950, 100), "PVP_TIER_GRANDMASTER");
  EXPECT_EQ(tierOf(1950, 101), "PVP_TIER_MASTER");
  EXPECT_EQ(tierOf(1950, kUnranked), "PVP_TIER_MASTER");
}

TEST_F(PvPSeasonTest, AReplyKeepsOnlyThisSeasonsRecordsRankedInItsOrder) {
  List<Value> top;
  // "old" has the most points but belongs to season 2, so it must go. All carry rank 40, so that
  // cannot set the order; the points do: 900, the player's 850, 800.
  for (const auto& [owner, points, season] : {std::tuple{"a", 900, 3}, {"old", 950, 2}, {"b", 800, 3}}) {
    top.Add(Dict{{"Owner", owner}, {"PvPPoint", points}, {"Season", season}, {"Rank", 40}});
  }
  const Ref<UserInfo> me = user;
  me->LastPvPSeasonRecord = Record("me", 850, 3);
  PvPPage::ApplyRankReply(me, {{"TopRankUserInfos", top}, {"MyRank", "57"}}, 3);
  ASSERT_EQ(PvPPage::PvPTopInfos.Count(), 3);
  EXPECT_EQ(PvPPage::PvPTopInfos.Select([](auto& r) { return r->Owner; }), (List<std::string>{"a", "me", "b"}))
      << "the player's own record at or above the last one enters the cache";
  EXPECT_EQ(PvPPage::MyRank, 57);
  EXPECT_EQ(me->LastPvPSeasonRecord->Rank, 57) << "an appended record keeps the server's rank until it is found";
  PvPPage::ReCalcPvPRank(me);
  EXPECT_EQ(me->LastPvPSeasonRecord->Rank, 2);

  // 10 points are far below b's 800, but a record already in the cache is moved to the end, not
  // removed.
  me->LastPvPSeasonRecord->PvPPoint = 10;  // found now: only the points are taken over
  PvPPage::ReCalcPvPRank(me);
  EXPECT_EQ(PvPPage::PvPTopInfos.Last()->Owner, "me");
  EXPECT_EQ(me->LastPvPSeasonRecord->Rank, 3);

  // `top[1]` is the season 2 record, and this reply names no rank. The player therefore goes from
  // 3 back to 57, the rank the earlier reply gave.
  PvPPage::ApplyRankReply(me, {{"TopRankUserInfos", List<Value>{top[1]}}}, 3);
  EXPECT_TRUE(PvPPage::PvPTopInfos.Empty()) << "an earlier season's records are all dropped";
  PvPPage::ReCalcPvPRank(me);
  EXPECT_TRUE(PvPPage::PvPTopInfos.Empty()) << "an empty cache never takes the player in";
  EXPECT_EQ(me->LastPvPSeasonRecord->Rank, 57);
}

TEST_F(PvPSeasonTest, TiesGoToMoreWinsThenTheEarlierLastMatch) {
  auto a = Record("a", 500), b = Record("b", 500), c = Record("c", 500);
  // With points and ratio equal, a's 4 wins against 6 put it last, and c, whose last match ended a
  // day before b's, comes first.
  a->WinRatio = b->WinRatio = c->WinRatio = 0.5;
  a->Win = 4;
  b->Win = c->Win = 6;
  b->LastPvPEndDate = DateTime(2024, 1, 3);
  c->LastPvPEndDate = DateTime(2024, 1, 2);
  PvPPage::PvPTopInfos = {a, b, c};
  // 0 points against the last record's 500 keep the player out of the cache, so three owners
  // remain.
  user->LastPvPSeasonRecord = Record("me", 0);
  PvPPage::ReCalcPvPRank(user);
  EXPECT_EQ(PvPPage::PvPTopInfos.Select([](auto& r) { return r->Owner; }), (List<std::string>{"c", "b", "a"}));
  EXPECT_EQ(c->Rank, 1);
}

TEST_F(PvPSeasonTest, CombinedTextJoinsNumberedKeysUpToTheFirstMissing) {
  EXPECT_EQ(PvPPage::GetCombinedText("NO_SUCH_RULE_", 1), "");
  // The tier names are texts of their own; the rule texts of the modes use the same joining.
  const std::string joined = PvPPage::GetCombinedText("RANK_RULE_", 1);
  const std::string first = ClientUtil::GetLocalStr("RANK_RULE_1");
  ASSERT_NE(first, "RANK_RULE_1") << "the rank event's rules are numbered texts";
  EXPECT_EQ(joined.substr(0, first.size() + 2), first + "\n\n");
  // A missing text comes back as its key, so a key in here would mean the joining ran past the
  // last rule.
  EXPECT_EQ(joined.find("RANK_RULE_"), std::string::npos);
  const std::string second = ClientUtil::GetLocalStr("RANK_RULE_2");
  EXPECT_EQ(PvPPage::GetCombinedText("RANK_RULE_", 2).substr(0, second.size() + 4), "\n\n" + second + "\n\n")
      << "every part after number 1 comes after an empty line, the first one read too";
}

}  // namespace
