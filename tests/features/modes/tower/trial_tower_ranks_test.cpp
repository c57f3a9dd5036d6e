/*
 * Checks the ranking rules of the trial tower: how the player's record is merged into the list of
 * leaders, which list a season's board reads, which reward band a rank falls into, and which grade
 * a slider position selects. Merge changes both the list and the player's record, and for the
 * running season that list is the shared cache TrialTowerTopInfos, so the tests compare contents
 * after the call as well as the rank written to the record.
 */
#include "features/modes/tower/trial_tower_ranks.h"
#include "data/client/rankings/trial_tower_season.h"
#include "data/master/master_fixture.h"
#include "data/master/master_table.h"
#include "data/master/master_trial_tower.h"
#include "data/master/rank_reward_data.h"
#include "data/player/player_fixture.h"
#include "data/player/rank_records.h"
#include "features/modes/tower/trial_tower_ready.h"

namespace {

class TrialTowerRanksTest : public PlayerTest {
 protected:
  // The day matters only between equal scores, where the earlier record stands first; the season
  // decides whether Merge accepts the record.
  static Ref<TrialTowerRankRecord> Record(const std::string& owner, int score, int day, int season = 4) {
    auto record = New<TrialTowerRankRecord>();
    record->OwnerID = owner;
    record->HighestScore = score;
    record->Season = season;
    record->LastRecordedDate = DateTime(2030, 1, day);
    return record;
  }
  static List<std::string> Owners(const List<Ref<TrialTowerRankRecord>>& list) {
    return list.Select([](const auto& record) { return record->OwnerID; });
  }
};

TEST_F(TrialTowerRanksTest, TheOwnRecordJoinsTheLeadersOnlyWhenItWouldStandAmongThem) {
  Tune("'TrialTowerTopRankerCount': 3");
  struct Case {
    int myScore;
    bool listed;  // my old record is in the list
    List<std::string> owners;
    int myRank;
  };
  // The list holds a 500, a 400 and a 300 recorded on days 1 to 3; I record on day 9, and the server said rank 77.
  for (const Case& c : {Case{300, false, {"a", "b", "c", "me"}, 4},  // ties the last: appended after the earlier 300
                        Case{299, false, {"a", "b", "c"}, 77},       // the server's rank stays
                        Case{450, false, {"a", "me", "b", "c"}, 2},
                        Case{600, true, {"me", "a", "b"}, 1}}) {  // raised in place, nothing appended
    List<Ref<TrialTowerRankRecord>> list = {Record("a", 500, 1), Record("b", 400, 2), Record("c", 300, 3)};
    if (c.listed) list[2]->OwnerID = "me";
    const Ref<TrialTowerRankRecord> mine = Record("me", c.myScore, 9);
    // 77 is the rank from the server, kept only when the player stays outside the list: 299 is
    // below the last leader's 300, so that record leaves with 77. A merged record can make the
    // list longer than the tuned 3, as the tie at 300 shows.
    TrialTowerRanks::Merge(list, mine, 4, 77);
    EXPECT_EQ(Owners(list), c.owners) << c.myScore;
    EXPECT_EQ(mine->Rank, c.myRank) << c.myScore;
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i]->Rank, i + 1);
  }

  List<Ref<TrialTowerRankRecord>> empty;
  const Ref<TrialTowerRankRecord> mine = Record("me", 10, 1);
  // The record belongs to season 4 and the merge is for season 5. With matching seasons, below, an
  // empty list takes even a score of 10.
  TrialTowerRanks::Merge(empty, mine, 5, 77);
  EXPECT_TRUE(empty.Empty()) << "a record of another season stays out";
  TrialTowerRanks::Merge(empty, mine, 4, 77);
  EXPECT_EQ(mine->Rank, 1);
}

TEST_F(TrialTowerRanksTest, TheRunningSeasonsRankingIsTheCacheItselfSoALaterFetchShowsOnTheBoard) {
  Tune("'TrialTowerTopRankerCount': 3");
  *TrialTowerRanks::TrialTowerTopInfos = {Record("a", 500, 1), Record("b", 400, 2)};
  const auto shown = New<SeasonRankData>();
  shown->Init(4, TrialTowerRanks::TrialTowerTopInfos, Record("me", 450, 9), 77);
  EXPECT_EQ(Owners(shown->GetTopRankInfos()), (List<std::string>{"a", "me", "b"}));
  EXPECT_EQ(TrialTowerRanks::TrialTowerTopInfos->Count(), 3) << "the merge put the player into the cache";

  *TrialTowerRanks::TrialTowerTopInfos = {Record("c", 900, 3)};  // as a fetch refills it
  // The player is gone because the merge happens in Init, not on reading; refilling the cache
  // replaces the merged list.
  EXPECT_EQ(Owners(shown->GetTopRankInfos()), (List<std::string>{"c"}));

  const auto earlier = New<SeasonRankData>();
  earlier->Init(3, nullptr, Record("me", 10, 1, 3), 5);
  // Emptied before the read, so the single entry found can only come from the list that season 3
  // holds itself.
  TrialTowerRanks::TrialTowerTopInfos->Clear();
  EXPECT_EQ(Owners(earlier->GetTopRankInfos()), (List<std::string>{"me"})) << "another season keeps a list of its own";
}

TEST_F(TrialTowerRanksTest, RankBandsAreListedByBestRankAndPayByRankOrShare) {
  InstallRows("MasterTrialTower", R"([{"ID": 0, "RankRewardType": 0}])");
  // A band uses either ranks or shares, with -1 in the pair it leaves unused. Band 3 has
  // RewardType 1 and so stays out of a season whose RankRewardType is 0.
  InstallRows("MasterTrialTowerRankReward", R"([
      {"ID": 0, "RewardType": 0, "MinRank": -1, "MaxRank": -1, "MinRankRatio": 0.1, "MaxRankRatio": 1},
      {"ID": 1, "RewardType": 0, "MinRank": -1, "MaxRank": -1, "MinRankRatio": 0.01, "MaxRankRatio": 0.1},
      {"ID": 2, "RewardType": 0, "MinRank": 1, "MaxRank": 3, "MinRankRatio": -1, "MaxRankRatio": -1},
      {"ID": 3, "RewardType": 1, "MinRank": 1, "MaxRank": 1, "MinRankRatio": -1, "MaxRankRatio": -1}])");
  const MasterTrialTower& season = *MasterTable::Instance().MasterTrialTower[0];
  EXPECT_EQ(season.GetSortedRankRewardInfo().Select([](const auto& tier) { return tier->ID; }), (List<int>{2, 1, 0}));
  struct Case {
    int rank;
    int total;
    int tier;  // -1 for none
  };
  // Rank 4 of 1000 is a share of 0.004, under every band. Rank 10 gives exactly 0.01 and gets
  // nothing, so the lower bound is exclusive, while rank 2000 gives 2 and still falls into the
  // last band.
  for (const Case& c : {Case{3, 1000, 2}, Case{4, 1000, -1}, Case{50, 1000, 1}, Case{10, 1000, -1}, Case{101, 1000, 0},
                        Case{2000, 1000, 0}}) {
    const Ref<MasterTrialTowerRankReward> tier = season.GetRankRewardFor(c.rank, c.total);
    EXPECT_EQ(tier ? tier->ID : -1, c.tier) << c.rank << " of " << c.total;
  }
}

TEST_F(TrialTowerRanksTest, TheGradeSliderRoundsHalvesToEvenWithinTheOpenGrades) {
  struct Case {
    float value;
    int grade;
  };
  // The value is scaled by 10, rounded, then held between 1 and 9: 2.5 becomes 2, 7.5 becomes 8,
  // 10 is cut to 9 and 0 is raised to 1.
  for (const Case& c : {Case{0.25f, 2}, Case{0.75f, 8}, Case{1.f, 9}, Case{0.f, 1}, Case{0.31f, 3}}) {
    EXPECT_EQ(TrialTowerReady::GradeAt(c.value, 10, 9), c.grade) << c.value;
  }
  // With no open grades the lower limit of 1 wins over the upper limit of 0.
  EXPECT_EQ(TrialTowerReady::GradeAt(0.9f, 10, 0), 1) << "a player without grades climbs the first";
}

}  // namespace
