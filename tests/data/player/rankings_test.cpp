/*
 * Holds ranking lists to their order and ranks, both for plain entries renumbered by score and for
 * an event's reply filled into a ranking. SetData keeps the entries of the event asked for and
 * sets up the own record. ReCalcRank merges that record into the top list, so a score changed on
 * it shows in the list only after another call. The tests carry one ranking through several
 * merges, each starting from the list the last one left.
 */
#include "data/player/rank_event_records.h"
#include "data/player/user_event_rank_info.h"
#include "player_fixture.h"

namespace {

using RankingsTest = PlayerTest;

List<int> RanksOf(const List<Ref<FiddleRankUserInfo>>& entries) { return entries.Select(&FiddleRankUserInfo::Rank); }

List<Ref<FiddleRankUserInfo>> Scored(const List<double>& scores) {
  return scores.Select([](double score) {
    auto entry = New<FiddleRankUserInfo>();
    entry->Score = score;
    return entry;
  });
}

TEST_F(RankingsTest, EqualWholeScoresShareARankFromTheThirdEntryOn) {
  struct Case {
    List<double> scores;
    int start;
    List<int> ranks;
  };
  // In the first case the whole scores are 900, 900, 900, 800. The second entry still gets a rank
  // of its own, the third shares the second's 2, and the fourth takes its position, 4, rather than
  // 3. A start of 41 shifts the same pattern to 41, 42, 42, 44.
  for (const Case& c : {Case{{900.9, 900.7, 900.2, 800}, 1, {1, 2, 2, 4}}, Case{{500, 500, 500, 400}, 1, {1, 2, 2, 4}},
                        Case{{900, 900, 900, 800}, 41, {41, 42, 42, 44}},
                        Case{{900, 800, 800, 700}, 41, {41, 42, 42, 44}}, Case{{7, 6, 5}, 1, {1, 2, 3}}}) {
    auto entries = Scored(c.scores);
    ReRankByScore(entries, c.start);
    EXPECT_EQ(RanksOf(entries), c.ranks) << ToJson(Value(c.scores));
  }
}

// The Rank of 99 fits no expected place, so a right rank in a test must have been worked out anew
// or taken from MyRank.
Dict Entry(const std::string& owner, int64_t score, int masterID = 3, int day = 1) {
  return {{"OwnerID", owner},
          {"Score", score},
          {"MasterID", masterID},
          {"Rank", 99},
          {"LastRecordedDate", DateTime(2030, 1, day)}};
}

TEST_F(RankingsTest, AReplyKeepsItsEventsEntriesInOrderAndMergesTheOwnOne) {
  Tune("'TrialTowerTopRankerCount': 3");
  UserEventRankInfo ranking;
  // x has the highest score but belongs to event 4, so it is left out and a takes rank 1.
  ranking.SetData(3, {{"TopRankUserInfos", List<Value>{Entry("a", 900), Entry("x", 950, 4), Entry("b", 700, 3, 2)}},
                      {"MyRank", "12"},
                      {"TotalRecordCnt", 40}});
  EXPECT_EQ(ranking.TopInfos.Select(&UserEventRankRecord::OwnerID), (List<std::string>{"a", "b"}));
  EXPECT_EQ(ranking.TopInfos.Select(&UserEventRankRecord::Rank), (List<int>{1, 2}));
  EXPECT_EQ(ranking.myRecord->MasterID, -1) << "no own entry in the reply: a blank one, and no merge";
  EXPECT_EQ((List<int>{ranking.MyRank, ranking.TotalRecordCnt}), (List<int>{12, 40}));

  // A list shorter than the top takes the own entry in at its end, even below the last score.
  ranking.myRecord = Util::RecordFrom<UserEventRankRecord>(Entry("me", 100));
  ranking.ReCalcRank(3);
  EXPECT_EQ(ranking.TopInfos.Last()->OwnerID, "me");
  EXPECT_EQ(ranking.myRecord->Rank, 3);

  // Listed already, the entry takes the new score and moves; equal scores go to the earlier record.
  ranking.myRecord->Score = 700;
  ranking.ReCalcRank(3);
  EXPECT_EQ(ranking.TopInfos.Select(&UserEventRankRecord::OwnerID), (List<std::string>{"a", "me", "b"}));
  EXPECT_EQ(ranking.myRecord->Rank, 2);

  // A full list takes only an own entry that reaches the last score; else the own rank is the server's.
  UserEventRankInfo full;
  full.SetData(3, {{"TopRankUserInfos", List<Value>{Entry("a", 900), Entry("b", 800), Entry("c", 700)}},
                   {"MyRank", "57"},
                   {"MyRankInfo", Entry("me", 600)}});
  EXPECT_EQ(full.TopInfos.Count(), 3);
  EXPECT_EQ(full.myRecord->Rank, 57);
}

TEST_F(RankingsTest, AGuildRankingFindsTheOwnGuildByItsId) {
  Tune("'TrialTowerTopRankerCount': 1");
  UserEventRankInfo ranking;
  Dict guild = Entry("", 500);
  guild.Set("GuildUID", "g1");
  Dict other = Entry("", 800);
  other.Set("GuildUID", "g2");
  ranking.SetData(3, {{"TopRankUserInfos", List<Value>{other}}, {"MyRankInfo", guild}});
  ASSERT_EQ(ranking.TopInfos.Count(), 1) << "below the last of a full list";
  // Reaching the last score, 800, is enough to enter, so the list grows to two although its top
  // count is 1.
  ranking.myRecord->Score = 800;
  ranking.ReCalcRank(3);
  EXPECT_EQ(ranking.TopInfos.Select(&UserEventRankRecord::GuildUID), (List<std::string>{"g2", "g1"}));
  ranking.myRecord->Score = 900;
  ranking.ReCalcRank(3);
  EXPECT_EQ(ranking.TopInfos.Select(&UserEventRankRecord::GuildUID), (List<std::string>{"g1", "g2"}))
      << "the appended copy is found again by its guild";
  EXPECT_EQ(ranking.myRecord->Rank, 1);
}

}  // namespace
