#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/user_action.h"
#include "core/record_copy.h"
#include "data/player/mode_records.h"
#include "data/player/rank_records.h"
#include "server/service_fixture.h"

namespace {

// Season 0 is over, season 1 runs. Its tower has two floors, each of a monster that dies of one hit, so that two
// attacks climb it in two turns: floors 1 and 2 are worth 100 and 200, each turn costs 10. Grade 2 doubles the score.
// Climbing to the top pays the grade rewards up to the grade climbed: 7 Cash from grade 1, 500 Gold from grade 2. The
// first place of a season pays 100 Cash, everyone else 50 Gold.
class TrialTowerTest : public ServiceTest {
 protected:
  TrialTowerTest() {
    content.Write("master/MasterTrialTower.json", R"({'Defaults': {'Stamina': 5, 'Element': 'Fire'}, 'Rows': [
        {'BeginDate': '2030-04-20T00:00:00Z', 'EndDate': '2030-05-04T00:00:00Z'},
        {'BeginDate': '2030-05-04T00:00:00Z', 'EndDate': '2030-05-18T00:00:00Z'}]})");
    content.Write("master/MasterTrialTowerStage.json",
                  "[{'Type': 0, 'Stage': 1, 'Monsters': [0], 'HealthDelta': 1, 'AttackDelta': 1},"
                  " {'Type': 0, 'Stage': 2, 'Monsters': [0], 'HealthDelta': 1, 'AttackDelta': 1}]");
    content.Write("master/MasterTrialTowerDebuff.json", R"([
        {'Type': 0, 'Grade': 1, 'ScoreRatio': 1, 'DeltaRatio': 1, 'GradeIcon': 'trial_icon_01'},
        {'Type': 0, 'Grade': 2, 'ScoreRatio': 2, 'DeltaRatio': 1, 'GradeIcon': 'trial_icon_02'}])");
    content.Write("master/MasterTrialTowerReward.json", R"([
        {'TrialRewardType': 0, 'MinTrialGrade': 1, 'Reward': {'RewardType': 'Cash', 'RewardValue': 7}},
        {'TrialRewardType': 0, 'MinTrialGrade': 2, 'Reward': {'RewardType': 'Gold', 'RewardValue': 500}}])");
    content.Write("master/MasterTrialTowerRankReward.json", R"([
        {'RewardType': 0, 'MinRank': -1, 'MaxRank': -1, 'MinRankRatio': 0, 'MaxRankRatio': 1,
         'Rewards': [{'RewardType': 'Gold', 'RewardValue': 50}]},
        {'RewardType': 0, 'MinRank': 1, 'MaxRank': 1, 'MinRankRatio': -1, 'MaxRankRatio': -1,
         'Rewards': [{'RewardType': 'Cash', 'RewardValue': 100}]}])");
    Restart();
  }

  Answer Start(int grade, int season = 1) {
    const Answer answer = Call("TrialTowerStart", {{"DungeonID", season},
                                                   {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                                                   {"BattleSettingIndex", 0},
                                                   {"DebuffLevel", grade}});
    if (answer.status == 200 && answer.result.Get("BattleSeed").IsMap()) {
      const auto seed = Util::RecordFrom<BattleSeed>(answer.result["BattleSeed"].AsMap());
      game = New<GameMaster>(GameMaster::GenerateBattleStatus(seed));
      game->Action(New<UserAction>("GameStart"));
    }
    return answer;
  }

  void Climb(int floors) {
    for (int floor = 0; floor < floors; ++floor) game->Action(New<UserAction>("Attack"));
    if (!game->battleStatus->IsOver) game->Action(New<UserAction>("ActBattleEnd"));
  }

  // What the result screen sends, for a climb won or not.
  Dict EndParams() const { return BattleEndParams(*game->battleStatus, true, 0); }

  Answer End(const Dict& params) { return SendEnd("TrialTowerEnd", params); }

  Ref<GameMaster> game;
};

TEST_F(TrialTowerTest, AClimbIsScoredByTheReplayRecordedOnceAndOpensTheNextGrade) {
  EXPECT_EQ(Start(2).error, "INVALID_DEBUFF_LEVEL") << "the second grade opens with a climb to the top";
  NextCallIsPress("start");
  ASSERT_EQ(Start(1).status, 200);
  EXPECT_EQ(BootedUser()->Stamina, 45);
  NextCallIsPress("start");
  ASSERT_EQ(Start(1).status, 200);
  EXPECT_EQ(BootedUser()->Stamina, 45) << "a lost answer gets the same climb, unpaid";

  // One floor, then the player gives up: only the first floor counts.
  Climb(1);
  const Answer partial = End(EndParams());
  ASSERT_EQ(partial.status, 200) << partial.error;
  const int turns = game->battleStatus->turn;
  EXPECT_EQ(partial.result["StageScore"].To<int>(), 100);
  EXPECT_EQ(partial.result["Score"].To<int>(), 100 - 10 * turns);
  EXPECT_TRUE(partial.result["RewardInfos"].AsList().Empty()) << "only the top pays the grade rewards";
  EXPECT_EQ(BootedUser()->TrialTowerInfo->LastMaxDebuffLevel, 1);

  ASSERT_EQ(Start(1).status, 200);
  Climb(2);
  ASSERT_TRUE(game->battleStatus->Clear);
  const Dict top = EndParams();
  const Answer first = End(top);
  ASSERT_EQ(first.status, 200) << first.error;
  EXPECT_EQ(first.result["StageScore"].To<int>(), 300);
  const int score = first.result["Score"].To<int>();
  EXPECT_EQ(score, 300 - 10 * game->battleStatus->turn);
  EXPECT_EQ(first.result["OldScore"].To<int>(), 100 - 10 * turns);
  EXPECT_EQ(first.result["NewRank"].To<int>(), 1);
  EXPECT_EQ(first.result["RewardInfos"].AsList().Count(), 1);
  EXPECT_EQ(ToJson(End(top).result["Rewards"]), ToJson(first.result["Rewards"])) << "a lost answer, asked again";
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->Cash, 3 + 7) << "paid once";
  EXPECT_EQ(user->TrialTowerInfo->LastMaxDebuffLevel, 2);
  EXPECT_EQ(user->LastTrialTowerSeasonRecord->HighestScore, score);
  EXPECT_EQ(user->LastTrialTowerSeasonRecord->Season, 1);

  // At grade 2 the same climb scores double and pays the second grade's reward, but not the first's again.
  ASSERT_EQ(Start(2).status, 200);
  Climb(2);
  const Answer doubled = End(EndParams());
  EXPECT_EQ(doubled.result["Score"].To<int>(), 2 * (300 - 10 * game->battleStatus->turn));
  EXPECT_EQ(doubled.result["RewardInfos"].AsList().Count(), 1);
  EXPECT_EQ(BootedUser()->Gold, 1000 + 500);
  EXPECT_EQ(BootedUser()->Cash, 3 + 7);

  // A weaker climb leaves the best in place.
  ASSERT_EQ(Start(1).status, 200);
  Climb(1);
  EXPECT_EQ(End(EndParams()).result["OldScore"].To<int>(), doubled.result["Score"].To<int>());
  EXPECT_EQ(BootedUser()->LastTrialTowerSeasonRecord->HighestScore, doubled.result["Score"].To<int>());
}

TEST_F(TrialTowerTest, ChangedLogsEndedSeasonsAndShortStaminaAreRefused) {
  EXPECT_EQ(Start(1, 0).error, "TRIAL_TOWER_SEASON_ALREADY_FINISHED");
  ASSERT_EQ(Start(1).status, 200);
  Climb(2);
  auto& log = game->battleStatus->userActions;
  Dict decree = EndParams();
  log.Insert(2, New<UserAction>("ActBattleEnd", 1));
  decree.Set("UserActions", ToJson(log));
  EXPECT_EQ(End(decree).error, "INVALID_BATTLE_INFO");
  EXPECT_FALSE(BootedUser()->LastTrialTowerSeasonRecord && BootedUser()->LastTrialTowerSeasonRecord->Season == 1);
  log.RemoveAt(2);
  ASSERT_EQ(End(EndParams()).status, 200) << "the honest log still ends the climb";

  RunAsFunction([](CloudCall& call) { call.user()->Stamina = 2; });
  EXPECT_EQ(Start(1).error, "SHORTAGE_STAMINA");

  // A climb that ends after its season scores nothing.
  RunAsFunction([](CloudCall& call) { call.user()->Stamina = 50; });
  now = DateTime(2030, 5, 17, 23, 50);
  ASSERT_EQ(Start(1).status, 200);
  Climb(2);
  now = DateTime(2030, 5, 18, 0, 10);
  EXPECT_EQ(End(EndParams()).error, "TRIAL_TOWER_SEASON_ALREADY_FINISHED");
}

// Grades are a season's own: a player who opened the second grade last season finds the next one open at the first
// grade only, with its rewards to earn again, as soon as the game starts; it offers no grade that the start refuses.
TEST_F(TrialTowerTest, ANewSeasonOpensAtTheFirstGradeWhenTheGameStarts) {
  now = DateTime(2030, 4, 25, 12);
  ASSERT_EQ(Start(1, 0).status, 200);
  Climb(2);
  ASSERT_EQ(End(EndParams()).status, 200);
  ASSERT_EQ(BootedUser()->TrialTowerInfo->LastMaxDebuffLevel, 2);

  now = DateTime(2030, 5, 6, 12);
  const Ref<TrialTowerInfo> grades = BootedUser()->TrialTowerInfo;
  EXPECT_EQ(grades->CurID, 1);
  EXPECT_EQ(grades->DebuffLevel, 1);
  EXPECT_EQ(grades->LastMaxDebuffLevel, 1);
  EXPECT_TRUE(grades->RewardedHistory.Empty());
  EXPECT_EQ(Start(grades->LastMaxDebuffLevel).status, 200);
}

TEST_F(TrialTowerTest, TheBoardsRankEveryClimberAndTheLastSeasonPaysItsRankOnce) {
  // Season 0: two players climb; the second climbs higher.
  now = DateTime(2030, 4, 25, 12);
  ASSERT_EQ(Start(1, 0).status, 200);
  Climb(1);
  ASSERT_EQ(End(EndParams()).status, 200);
  const std::string first = playerId;
  const std::string second = SignUpPlayer("second");
  RunAsFunction([](CloudCall& call) { call.user()->Level = 17; });
  ASSERT_EQ(Start(1, 0).status, 200);
  Climb(2);
  ASSERT_EQ(End(EndParams()).status, 200);
  const Ref<UserInfo> climber = BootedUser();

  const Answer board = Call("ReqTrialTowerSeasonTopRecord", {{"Season", 0}});
  const List<Value> leaders = board.result["TopRankUserInfos"].AsList();
  ASSERT_EQ(leaders.Count(), 2);
  EXPECT_EQ(leaders[0]["OwnerID"].AsText(), second);
  EXPECT_EQ(leaders[1]["OwnerID"].AsText(), first);
  // A first climb's row shows its climber as the ranking draws them, not only by name.
  EXPECT_EQ(leaders[0]["Nickname"].AsText(), climber->Nickname);
  EXPECT_EQ(leaders[0]["Level"].To<int>(), 17);
  EXPECT_EQ(leaders[0]["RepresentCardID"].To<int>(), climber->GetCardInfo(climber->RepresentCardID)->MasterCardID);
  EXPECT_EQ(leaders[0]["UserTitleID"].To<int>(), -1);
  EXPECT_FALSE(leaders[0].Get("BattleSeed").IsMap()) << "lists show no battle";
  EXPECT_EQ(board.result["MyRank"].To<int>(), 1);
  const Answer detail = Call("GetTrialTowerDetailRecord", {{"RecordID", leaders[1]["objectId"]}});
  ASSERT_EQ(detail.status, 200) << detail.error;
  EXPECT_TRUE(detail.result["DetailRecord"]["BattleSeed"]["battleSetting"].IsMap());
  for (const char* forged : {"0:nobody", "x:1", ":", "99:1"}) {
    EXPECT_EQ(Call("GetTrialTowerDetailRecord", {{"RecordID", forged}}).error, "RECORD_NOT_FOUND") << forged;
  }

  // Season 1 runs: the first place of season 0 is paid its band once, even when the answer is lost. The climb to
  // the top paid 7 Cash already.
  now = DateTime(2030, 5, 6, 12);
  EXPECT_EQ(Call("GetTrialTowerRankInfo").result["TotalRecordCnt"].To<int>(), 0);
  const Answer claim = Call("ReqPrevTrialTowerSeasonReward");
  ASSERT_EQ(claim.status, 200) << claim.error;
  EXPECT_EQ(BootedUser()->Cash, 3 + 7 + 100);
  EXPECT_TRUE(BootedUser()->LastTrialTowerSeasonRecord->RewardTaken);
  EXPECT_EQ(Call("ReqPrevTrialTowerSeasonReward").error, "ALREADY_TAKEN");
  EXPECT_EQ(BootedUser()->Cash, 3 + 7 + 100);
  EXPECT_EQ(Call("ReqTrialTowerSeasonTopRecord", {{"Season", 0}}).result["TopRankUserInfos"][0]["RewardTaken"],
            Value(true));
}

}  // namespace
