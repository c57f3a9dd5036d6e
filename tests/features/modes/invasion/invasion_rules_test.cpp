/*
 * Checks the invasion mode's time windows, reward ladders and display texts against a small
 * hand-written table, and a few expedition formulas besides. The fixture's constructor installs
 * the rows before each test; the tests then call functions directly and pass the moment, score or
 * share in, so each result follows from the rows and the arguments. Tests that need localized
 * texts or ConstValue rows put them in place in their own body, ahead of the calls that read them.
 */
#include "base/localization.h"
#include "data/master/expedition_rules.h"
#include "data/master/master_fixture.h"
#include "data/master/master_invasion.h"
#include "data/master/master_table.h"
#include "data/master/rank_reward_data.h"
#include "data/player/mode_records.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/modes/expedition/expedition_menu.h"
#include "features/modes/invasion/invasion_boss.h"
#include "features/modes/invasion/invasion_menu.h"

namespace {

// An invasion of 2030-01-01 to the 8th, its battles ending on the 6th at noon and its ranks counted for an hour; score
// steps at 100, 300 and 600; rank brackets for the first, for 2 to 10, for the top half and for everyone else.
class InvasionRulesTest : public MasterDataTest {
 protected:
  InvasionRulesTest() {
    // The second row overlaps the first from the 2nd to the 8th and outlasts it by a day, so a
    // lookup can be tried before, during and after the overlap.
    InstallRows("MasterInvasion", R"([{"Enabled": true, "BeginDate": "2030-01-01T00:00:00Z",
        "DungeonEndDate": "2030-01-06T12:00:00Z", "EndDate": "2030-01-08T00:00:00Z", "CalcRankDurationM": 60},
        {"ID": 1, "Enabled": true, "BeginDate": "2030-01-02T00:00:00Z", "DungeonEndDate": "2030-01-06T12:00:00Z",
        "EndDate": "2030-01-09T00:00:00Z"}])");
    // The scores stand out of order, so the order that the tests expect has to come from sorting
    // and not from the table.
    InstallRows("MasterInvasionScoreReward", R"([{"ID": 0, "Enabled": true, "Score": 300},
        {"ID": 1, "Enabled": true, "Score": 100}, {"ID": 2, "Enabled": true, "Score": 600}])");
    // A bracket fills either the rank pair or the ratio pair and leaves the other at -1. Only ID 1
    // carries a Title.
    InstallRows("MasterInvasionRankReward", R"([
        {"ID": 0, "Enabled": true, "MinRank": -1, "MaxRank": -1, "MinRankRatio": 0.5, "MaxRankRatio": 1},
        {"ID": 1, "Enabled": true, "MinRank": 2, "MaxRank": 10, "MinRankRatio": -1, "MaxRankRatio": -1, "Title": 4},
        {"ID": 2, "Enabled": true, "MinRank": -1, "MaxRank": -1, "MinRankRatio": 0, "MaxRankRatio": 0.5},
        {"ID": 3, "Enabled": true, "MinRank": 1, "MaxRank": 1, "MinRankRatio": -1, "MaxRankRatio": -1}])");
  }

  const MasterInvasion& Invasion() { return *MasterTable::Instance().MasterInvasion[0]; }
};

TEST_F(InvasionRulesTest, TheRunningInvasionIsTheFirstOfTheTableThatHasBegunAndNotEnded) {
  const Ref<MasterInvasion> first = MasterTable::Instance().MasterInvasion[0];
  EXPECT_EQ(InvasionToken::Running(DateTime(2030, 1, 1)), first) << "one that begins exactly now is shown";
  EXPECT_EQ(InvasionToken::Running(DateTime(2030, 1, 3)), first) << "two run: the first in table order";
  // The begin counts as inside and the end as outside: at midnight of the 8th the first row is
  // over and the second, open until the 9th, takes its place.
  EXPECT_EQ(InvasionToken::Running(DateTime(2030, 1, 8))->ID, 1) << "one that ends exactly now is not";
  EXPECT_FALSE(InvasionToken::Running(DateTime(2029, 12, 31)));
}

TEST_F(InvasionRulesTest, TheBadgeWaitsForTodaysRewardsWhileTheBattlesAreOpen) {
  UserInfo player;
  player.CurInvasionInfo = New<InvasionInfo>();
  // The history {0, 1} counts as complete for the dungeons {3, 5}, so its entries are not dungeon
  // IDs.
  player.CurInvasionInfo->NormalDungeonIDs = {3, 5};
  player.CurInvasionInfo->NormalBattleRewardHistory = {0, 1};
  player.CurInvasionInfo->DailyBossReward = true;
  const DateTime open(2030, 1, 3);
  EXPECT_FALSE(InvasionToken::HasRewardsWaiting(player, Invasion(), open)) << "everything of today taken";
  player.CurInvasionInfo->NormalBattleRewardHistory = {0};
  EXPECT_TRUE(InvasionToken::HasRewardsWaiting(player, Invasion(), open));
  // A reward is still untaken here, but 13:00 on the 6th is an hour past DungeonEndDate, though
  // the invasion itself lasts until the 8th.
  EXPECT_FALSE(InvasionToken::HasRewardsWaiting(player, Invasion(), DateTime(2030, 1, 6, 13)))
      << "no badge once the battles are over";
}

TEST_F(InvasionRulesTest, TheMapMovesAStepForEachClearAndOneMoreOnceAllAreCleared) {
  EXPECT_FLOAT_EQ(InvasionMenu::MapProgress(0, 3), 0);
  // Two clears of three make two steps of 0.00395; the third brings its own step and the extra
  // one, so four steps make 0.0158.
  EXPECT_FLOAT_EQ(InvasionMenu::MapProgress(2, 3), 0.0079f);
  EXPECT_FLOAT_EQ(InvasionMenu::MapProgress(3, 3), 0.0158f);
}

TEST_F(InvasionRulesTest, TheBossHasItsBattlesThenTheCountingOfTheRanksThenItsEnd) {
  // The last moment of the battles, 12:00, still counts as open, while the moment the 60 minutes
  // run out, 13:00, already counts as counted.
  EXPECT_EQ(BossPeriodOf(Invasion(), DateTime(2030, 1, 6, 12)), InvasionBossPeriod::Open);
  EXPECT_EQ(BossPeriodOf(Invasion(), DateTime(2030, 1, 6, 12, 30)), InvasionBossPeriod::Counting);
  EXPECT_EQ(BossPeriodOf(Invasion(), DateTime(2030, 1, 6, 13)), InvasionBossPeriod::Counted);
}

TEST_F(InvasionRulesTest, TheCountdownsShowDaysAloneOnlyBeyondTwoWholeDays) {
  Localization::Set("CODE_DUNGEON_REMAIN_TIME", "Ends in {0}");
  Localization::Set("REMAINING_TIME_HOUR", "{0}:{1}:{2}");
  Localization::Set("REMAINIG_TIME_DAY_HOUR2", "{0}d {1}h");
  Localization::Set("LABEL_D_DAY", "D-{0}");
  // 71 hours hold two whole days, so the 23 hours are shown beside them; 72 hold three, so the
  // hours are dropped; 20 hold none and read as hours, minutes and seconds without padding.
  for (const auto& [left, shown] :
       {std::pair{TimeSpan::FromHours(71), "Ends in 2d 23h"}, std::pair{TimeSpan::FromHours(72), "Ends in D-3"},
        std::pair{TimeSpan::FromHours(20), "Ends in 20:0:0"}}) {
    EXPECT_EQ(InvasionRemainText("CODE_DUNGEON_REMAIN_TIME", left), shown) << left.TotalHours();
  }
}

TEST_F(InvasionRulesTest, TheNextScoreStepIsTheFirstAboveTheTotalAndTheLastOnceAllAreReached) {
  struct Case {
    int64_t total;
    int index;
    // The position on a scale of 1000 that gives each of the three steps an equal third, however
    // far apart their scores lie.
    double ladder;
  };
  // The share within a step is the total over that step's own score, counted from zero: 50/100 is
  // half of the first, 100/300 a third of the second. Past the last step it is not held at one:
  // 900/600 adds 1.5, which puts the ladder at about 1166.7.
  for (const Case& c : {Case{0, 0, 0}, Case{50, 0, 1000.0 * 0.5 / 3}, Case{100, 1, 1000.0 * (1 + 100.0 / 300) / 3},
                        Case{600, 2, 1000.0 * (2 + 1) / 3}, Case{900, 2, 1000.0 * (2 + 1.5) / 3}}) {
    const InvasionScoreStep step = ScoreStepOf(Invasion(), c.total);
    EXPECT_EQ(step.index, c.index) << c.total;
    EXPECT_NEAR(step.ladder, c.ladder, 1e-9) << c.total;
  }
}

TEST_F(InvasionRulesTest, TheRewardTablesMarkTheReachedStepAndTheRankBracket) {
  Ref<MasterRewardsData> reached;
  const List<Ref<MasterRewardsData>> steps = InvasionMenu::ScoreRewardRows(Invasion(), 350, reached);
  EXPECT_EQ(steps.Select([](const Ref<MasterRewardsData>& row) { return row->Desc; }),
            (List<std::string>{"600", "300", "100"}));
  ASSERT_TRUE(reached);
  EXPECT_EQ(reached->Desc, "300");
  // The reference still holds the 300 row from the call before, so the call has to clear it when
  // no step is reached.
  InvasionMenu::ScoreRewardRows(Invasion(), 99, reached);
  EXPECT_FALSE(reached) << "below every step";

  const auto ranking = New<UserEventRankInfo>();
  ranking->myRecord->MasterID = 0;
  // Rank 3 of 40 lies within 2 to 10 and, at 0.075, within the top half as well; the bracket given
  // by rank has to win.
  ranking->myRecord->Rank = 3;
  ranking->TotalRecordCnt = 40;
  Ref<MasterRewardsData> mine;
  const List<Ref<MasterRewardsData>> brackets = InvasionMenu::RankRewardRows(Invasion(), ranking, mine);
  EXPECT_EQ(brackets.Select([](const Ref<MasterRewardsData>& row) { return row->ID; }), (List<int>{3, 1, 2, 0}))
      << "by best rank, those without one last by their share";
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->ID, 1);
  EXPECT_EQ(mine->Rewards.Last()->RewardType, "UserTitle") << "a bracket's title is among its rewards";
  // A title added to the table's own row would stay there for later readers, so the returned row
  // must have its own list.
  EXPECT_TRUE(MasterTable::Instance().MasterInvasionRankReward[1]->Rewards.Empty()) << "the table is left alone";
}

TEST_F(InvasionRulesTest, AnExpeditionsChancesReadAsPercentagesWithTheDecimalsTheyNeed) {
  // Amounts from 1 up read as plain counts, those below as percentages.
  EXPECT_EQ(ExpeditionSettingPopup::GetItemAmountText(1), "1");
  EXPECT_EQ(ExpeditionSettingPopup::GetItemAmountText(40), "40");
  EXPECT_EQ(ExpeditionSettingPopup::GetItemAmountText(0.25), "25%");
  EXPECT_EQ(ExpeditionSettingPopup::GetItemAmountText(0.5), "50%");
  EXPECT_EQ(ExpeditionSettingPopup::GetItemAmountText(0.05), "5%");
  EXPECT_EQ(ExpeditionSettingPopup::GetItemAmountText(0.005), "0.5%");
  EXPECT_EQ(ExpeditionSettingPopup::GetItemAmountText(0.0005), "0.05%");
}

TEST_F(InvasionRulesTest, ADropFliesOnACurveBentAwayFromTheSideItHeadsFor) {
  const Vec3 drop{0, 0, 0};
  // To the right the bend is (-d.y, d.x) times the power; to the left or straight up, (d.y, -d.x).
  const Vec3 right = ExpeditionDropItem::ControlPoint(drop, {10, 4, 0}, 0.5f, 0.3f);
  // The base is 0.3 of the way, (3, 1.2), and the bend is (-4, 10) times 0.5, so the point is (1,
  // 6.2).
  EXPECT_FLOAT_EQ(right.x, 3 - 4 * 0.5f);
  EXPECT_FLOAT_EQ(right.y, 1.2f + 10 * 0.5f);
  // A share of 2 is cut to 1, so the base is the target itself, (0, 10); the bend (10, 0) times
  // 0.5 moves it to (5, 10).
  const Vec3 up = ExpeditionDropItem::ControlPoint(drop, {0, 10, 0}, 0.5f, 2);
  EXPECT_FLOAT_EQ(up.x, 10 * 0.5f);
  EXPECT_FLOAT_EQ(up.y, 10) << "the way's share is held to the whole";
}

TEST_F(InvasionRulesTest, ATimedExpeditionCostsAndPaysByTheSlidersShare) {
  EXPECT_EQ(ExpeditionRules::UseStamina(0, 5), 5) << "never below a sixth";
  // The full slider costs six times the base, so half of 30 is 15.
  EXPECT_EQ(ExpeditionRules::UseStamina(0.5, 5), 15);
  EXPECT_EQ(ExpeditionRules::UseStamina(0.25, 3), 4) << "4.5 rounds to the even 4";
  // The same floor holds for time: a sixth of 720 minutes is 120.
  EXPECT_EQ(ExpeditionRules::DurationMinutes(0), 120);
  EXPECT_EQ(ExpeditionRules::DurationMinutes(1), 720);
  InstallRows("ConstValue", R"([{"ExpeditionMaxRewardRatio": 1.2, "ExpeditionMinRewardRatio": 0.8,
      "FreeExpeditionData": {"FriendPointRatio": 0.1, "MaxRewardMinutes": 90}}])");
  EXPECT_DOUBLE_EQ(ExpeditionRules::RewardRatio(5, 5), 1.2) << "the base at the highest rate";
  EXPECT_DOUBLE_EQ(ExpeditionRules::RewardRatio(30, 5), 6 * 0.8) << "six times the base at the lowest";
  // A tenth of 250 is 25; a price that would come to 0 is raised to 1.
  EXPECT_EQ(ExpeditionRules::FreeExpeditionSwapPrice(250), 25);
  EXPECT_EQ(ExpeditionRules::FreeExpeditionSwapPrice(0), 1);
  EXPECT_EQ(ExpeditionRules::FreeExpeditionTime(DateTime(2030, 1, 1), DateTime(2030, 1, 2)), TimeSpan::FromMinutes(90))
      << "no more than the cap";
}

}  // namespace
