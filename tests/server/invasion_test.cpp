/*
 * Plays invasion battles as a client would: a start call returns a battle seed, the standard
 * engine plays it here, and the resulting snapshot goes back in an end call that the server checks
 * by replaying it. The fixture writes small master tables, restarts the service on them and keeps
 * the current battle in one shared field, so an end call has to follow the start and the actions
 * that it reports. Some tests also move the clock through the event, to see locks, rewards, ranks
 * and mails change with time.
 */
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/user_action.h"
#include "data/master/const_value.h"
#include "data/master/master_card_combination.h"
#include "data/player/mode_records.h"
#include "server/calls/battle_road.h"
#include "server/service_fixture.h"

namespace {

// An invasion from a day before to five days after the test's clock, its battles ending two days before the event,
// with four normal dungeons of a monster that dies of one hit and a boss that only scores, 3 stamina a battle, a daily
// boss reward at a score of 5 and score steps at 1 and at a million.
class InvasionTest : public ServiceTest {
 protected:
  InvasionTest() {
    WriteMasteries();
    content.Write("master/MasterMonster.json", R"([{'Element': 'Fire', 'HPPerLevel': 1, 'APPerLevel': 1, 'Turn': 3},
        {'Element': 'Fire', 'HPPerLevel': 900000, 'APPerLevel': 900000, 'Turn': 1},
        {'Element': 'Water', 'HPPerLevel': 900000, 'APPerLevel': 1, 'Turn': 9, 'Score': 0,
         'Skills': [{'Cndt': {'Type': 'MSC_MonsterEvent', 'Event': 'Damaged'},
                     'Do': {'Type': 'MSScore', 'ScoreType': 'DamageToScore'}}]}])");
    // The four empty rows take their values from the defaults and become dungeons 0 to 3, the ids
    // that the outpost lists below. Each has a single stage with monster 0.
    content.Write("master/MasterOutpostDungeon.json", R"({'Defaults': {'Enabled': true, 'Stamina': 5, 'Gold': 800,
        'CardExp': 20, 'Stage': [[0]], 'HealthDelta': 1, 'AttackDelta': 1}, 'Rows': [{}, {}, {}, {}]})");
    content.Write("master/MasterOutpost.json", "[{'Enabled': true, 'ChapterNumber': 1, 'Dungeons': [0, 1, 2, 3]}]");
    content.Write("master/MasterInvasion.json", R"([{'Enabled': true, 'BossID': 2, 'BossTokenID': 2,
        'BeginDate': '2030-05-05T12:00:00Z', 'DungeonEndDate': '2030-05-09T12:00:00Z',
        'EndDate': '2030-05-11T12:00:00Z', 'CalcRankDurationM': 60, 'EnterStaminaPrice': 3,
        'MaxAdditionalCardCount': 2, 'BossHthDelta': 1, 'BossAtkDelta': 1, 'BossDungeonDailyRewardTotalScore': 5,
        'NormalDungeonDeltaRatioList': [1, 1, 1, 1],
        'NormalDungeonDailyClearRewards': [{'RewardType': 'Cash', 'RewardValue': 7}],
        'BossDungeonDailyRewards': [{'RewardType': 'FriendPoint', 'RewardValue': 11}]}])");
    content.Write("master/MasterInvasionScoreReward.json", R"([
        {'Enabled': true, 'Score': 1, 'Rewards': [{'RewardType': 'Gold', 'RewardValue': 5}]},
        {'Enabled': true, 'Score': 1000000, 'Rewards': [{'RewardType': 'Gold', 'RewardValue': 9}]}])");
    content.Write("master/MasterInvasionRankReward.json", R"([{'Enabled': true, 'MinRank': 1, 'MaxRank': 1,
        'MinRankRatio': -1, 'MaxRankRatio': -1, 'Rewards': [{'RewardType': 'Cash', 'RewardValue': 100}]}])");
    // The tables are written before the restart so that the service comes up with them, and the
    // stamina is set after it. 60 points pay for twenty battles at the entry price of 3, more than
    // any test here starts.
    Restart();
    RunAsFunction([](CloudCall& call) { call.user()->Stamina = 60; });
  }

  Answer StartNormal(int index) {
    const Answer answer = Call(
        "InvasionNormalBattleStart",
        {{"DungeonID", index}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}, {"BattleSettingIndex", 0}});
    Begin(answer);
    return answer;
  }

  Answer StartBoss(const List<std::string>& cards = {}) {
    const Answer answer = Call(
        "InvasionBossBattleStart",
        {{"SelectedCards", cards}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}, {"BattleSettingIndex", 0}});
    Begin(answer);
    return answer;
  }

  // A refused start, or an answer without a seed, returns early and leaves the earlier battle in
  // place. Otherwise the new battle replaces it and is started at once, ready for the first
  // attack.
  void Begin(const Answer& answer) {
    if (answer.status != 200 || !answer.result["BattleSeed"].IsMap()) return;
    game = MakeStandardEngine(answer.result["BattleSeed"].AsMap());
    game->Action(New<UserAction>("GameStart"));
  }

  // Reports the battle in whatever state it is, with the caller's word for the win. Nothing here
  // checks that the two agree, which lets a test claim a win it did not play. No new battle is
  // started, so a second call reports the same battle again.
  Value End(const std::string& mod, bool win) {
    const Ref<BattleSnapShot> end = game->battleStatus;
    Dict params = BattleEndParams(*end, win, end->DungeonInfo->Stages.Count(), 2.5);
    params.Set("FreeMulligan", true);
    params.Set("Rejected", List<int>());
    params.Set("ByAd", false);
    return SendEnd(mod + "End", params, CallRoad::Blocking).result;
  }

  // One attack clears the dungeon, as its monster dies of one hit. EXPECT is used because gtest's
  // ASSERT cannot stand in a function that returns a value; callers assert on the returned ErrNo
  // instead.
  Value WinNormal(int index) {
    EXPECT_EQ(StartNormal(index).status, 200);
    game->Action(New<UserAction>("Attack"));
    EXPECT_TRUE(game->battleStatus->Clear);
    return End("InvasionNormalBattle", true);
  }

  // Three hits on the boss, then the battle is given up.
  Value FightBoss(const List<std::string>& cards = {}) {
    EXPECT_EQ(StartBoss(cards).status, 200);
    for (int hit = 0; hit < 3; ++hit) game->Action(New<UserAction>("Attack"));
    game->Action(New<UserAction>("ActBattleEnd"));
    // The report says that the battle was not won: the boss still stands, and the score counts all
    // the same.
    return End("InvasionBossBattle", false);
  }

  // Read anew at each use, so that a test sees the state after its latest call and not one held
  // from before it.
  Ref<InvasionInfo> Invasion() { return BootedUser()->CurInvasionInfo; }

  Ref<GameMaster> game;
};

TEST_F(InvasionTest, NormalBattlesOpenInOrderAndPayTheirFirstWinOfTheDay) {
  ASSERT_EQ(Call("GameBoot").status, 200);
  EXPECT_EQ(Invasion()->MasterID, 0);
  EXPECT_EQ(Invasion()->NormalDungeonIDs.Distinct().Count(), 4) << "four dungeons dealt, none twice";
  // Dungeon 1 waits for a clear of dungeon 0, while index 4 lies outside 0 to 3 and is a bad
  // request rather than a lock.
  EXPECT_EQ(StartNormal(1).error, "LABLE_INVASION_DUNGEON_LOCKED");
  EXPECT_EQ(StartNormal(4).status, 400) << "no fifth dungeon";

  const int cash = BootedUser()->Cash;
  const Value first = WinNormal(0);
  ASSERT_EQ(first["ErrNo"], "0") << ToJson(first);
  // 60 less the invasion's entry price of 3. The 5 stamina in the outpost dungeon's own row is not
  // what is charged.
  EXPECT_EQ(BootedUser()->Stamina, 57);
  EXPECT_EQ(BootedUser()->Cash - cash, 7) << "the daily first-clear reward";
  const List<std::string> names =
      first["Rewards"].AsList().Select([](const Value& entry) { return entry["Name"].AsText(); });
  EXPECT_EQ(names, (List<std::string>{"BasicReward", "LABEL_DAILY_FIRST_CLEAR"}));
  // The battle that has just ended is still held, so this sends its report a second time without a
  // new start. The same rewards are answered, but the cash stays 7 above where it began.
  EXPECT_EQ(ToJson(End("InvasionNormalBattle", true)["Rewards"]), ToJson(first["Rewards"])) << "a lost answer";
  EXPECT_EQ(BootedUser()->Cash - cash, 7);

  const Value again = WinNormal(0);
  EXPECT_EQ(again["Rewards"].AsList().Count(), 1) << "the second win of the day pays the basic reward alone";
  // Two wins leave one entry: the history lists the cleared dungeons, not the number of wins.
  EXPECT_EQ(Invasion()->NormalBattleClearHistory, List<int>{0});
  EXPECT_EQ(StartNormal(1).status, 200) << "the next one has opened";
  Call("ClearPlayStatus");

  // The event and its dungeons still run a day later, so the emptied reward history comes from the
  // change of day and not from the end of the invasion.
  now = now.AddDays(1);
  ASSERT_EQ(Call("GameBoot").status, 200);
  EXPECT_TRUE(Invasion()->NormalBattleRewardHistory.Empty()) << "a new day";
  EXPECT_EQ(Invasion()->NormalBattleClearHistory, List<int>{0}) << "the clears stay for the whole invasion";
}

TEST_F(InvasionTest, AWinThatTheReplayDoesNotShowIsRefused) {
  ASSERT_EQ(StartNormal(0).status, 200);
  // Only GameStart has been played, so the snapshot holds no attack while the report claims a win.
  // The replay decides, and no clear is recorded.
  const Value claimed = End("InvasionNormalBattle", true);
  EXPECT_EQ(claimed["ErrNo"], "INVALID_BATTLE_INFO");
  EXPECT_TRUE(Invasion()->NormalBattleClearHistory.Empty());
}

TEST_F(InvasionTest, TheBossScoresByItsReplayOnTheRankingAndPaysTheDaysReward) {
  EXPECT_EQ(StartBoss().error, "LABLE_INVASION_DUNGEON_LOCKED");
  for (int index = 0; index < 3; ++index) ASSERT_EQ(WinNormal(index)["ErrNo"], "0");
  // After three clears the lock is gone, so this refusal is about the card. It comes before
  // FightBoss, whose own start then replaces the last normal battle.
  EXPECT_EQ(StartBoss({"someone-elses-card"}).error, "INVALID_FRIEND_CARD");

  const int friendPoints = BootedUser()->FriendPoint;
  const Value fought = FightBoss();
  ASSERT_EQ(fought["ErrNo"], "0") << ToJson(fought);
  const int64_t score = Text::ParseInt(fought["Score"].AsText());
  EXPECT_EQ(score, game->battleStatus->Score);
  // 5 is the score at which the daily boss reward falls due, so the reward checks below depend on
  // this one.
  EXPECT_GT(score, 5);
  EXPECT_EQ(fought["OldScore"], "0");
  EXPECT_EQ(fought["NewRank"], "1");
  EXPECT_EQ(fought["NewRecord"]["Score"].To<int64_t>(), score);
  EXPECT_EQ(fought["Rewards"][0]["Name"], "LABEL_DAILY_REWARD");
  EXPECT_EQ(BootedUser()->FriendPoint - friendPoints, 11);
  EXPECT_TRUE(Invasion()->DailyBossReward);

  const Value ranking = Call("GetInvasionRankInfo").result;
  EXPECT_EQ(ranking["TotalRecordCnt"].As<int>(), 1);
  EXPECT_EQ(ranking["MyRankInfo"]["OwnerID"], playerId);
  EXPECT_EQ(ranking["TotalScore"].To<int64_t>(), score);
  EXPECT_EQ(ranking["TopRankUserInfos"][0]["MasterID"].As<int>(), 0);
  // The leaders are as many as the tables' top-ranker count, the length the game's own merge reads too.
  MasterTable::Const()->TrialTowerTopRankerCount = 0;
  EXPECT_TRUE(Call("GetInvasionRankInfo").result["TopRankUserInfos"].AsList().Empty());
  MasterTable::Const()->TrialTowerTopRankerCount = 100;

  const Value second = FightBoss();
  EXPECT_FALSE(second.AsMap().Contains("Rewards")) << "the day's reward is paid once";
  EXPECT_EQ(second["OldScore"].AsText(), ToText(score));

  const Value mails = Call("FetchUserMail", {{"TimeZoneOffset", 0.0}}).result["Mails"];
  // Two fights have passed the step at 1, yet it was mailed once.
  ASSERT_EQ(mails.AsList().Count(), 1) << "the first score step, and not the millionth";
  EXPECT_EQ(mails[0]["Title"], "MAIL_INVASION_SCORE_REWARD_TITLE");
}

TEST_F(InvasionTest, BattlesEndWithTheDungeonsTimeAndTheRanksPayOnceSettled) {
  // The clears open the boss and dungeon 3, so the refusals below come from the clock and not from
  // a lock.
  for (int index = 0; index < 3; ++index) ASSERT_EQ(WinNormal(index)["ErrNo"], "0");
  ASSERT_EQ(FightBoss()["ErrNo"], "0");
  // Half an hour past DungeonEndDate, inside the 60 minutes of CalcRankDurationM: battles are
  // over, and the one mail is that of the score step.
  now = DateTime(2030, 5, 9, 12, 30);
  EXPECT_EQ(StartNormal(3).error, "LABEL_INVASION_TIMEOVER");
  EXPECT_EQ(StartBoss().error, "LABEL_INVASION_TIMEOVER");
  ASSERT_EQ(Call("GameBoot").status, 200);
  EXPECT_TRUE(Call("FetchUserMail", {{"TimeZoneOffset", 0.0}}).result["Mails"].AsList().Count() == 1)
      << "the ranks are still being counted";

  // 90 minutes past DungeonEndDate, so the 60 minutes of counting are over. The game boots twice
  // because a rank reward paid at each boot would show as a third mail.
  now = DateTime(2030, 5, 9, 13, 30);
  ASSERT_EQ(Call("GameBoot").status, 200);
  ASSERT_EQ(Call("GameBoot").status, 200);
  const Value mails = Call("FetchUserMail", {{"TimeZoneOffset", 0.0}}).result["Mails"];
  ASSERT_EQ(mails.AsList().Count(), 2) << "the rank reward, once";
  // Past EndDate, when the ranking itself can no longer be asked for.
  now = DateTime(2030, 5, 12);
  EXPECT_EQ(Call("GetInvasionRankInfo").error, "INVASION_NOT_RUNNING");
}

TEST_F(InvasionTest, ProfilesAreLookedUpByIdAndUnknownOnesLeftOut) {
  List<std::string> ids{playerId};
  for (int i = 0; i < 20; ++i) ids.Add("nobody" + ToText(i));  // however many are asked
  const Answer found = Call("GetUserInfos", {{"UserIDs", ids}});
  ASSERT_EQ(found.error, "");
  ASSERT_EQ(found.result["UserInfos"].AsList().Count(), 1);
  EXPECT_EQ(found.result["UserInfos"][0]["objectId"], playerId);
}

}  // namespace
