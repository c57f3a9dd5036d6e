#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/event_records.h"
#include "data/player/pass_records.h"
#include "data/player/quest_records.h"
#include "server/service_fixture.h"

namespace {

// The diary's quests:
//   0  daily, counted by the server: win 2 battles               2  main, by the server: raise a card's level
//   1  daily, counted by the game: kill 10 monsters              3  main, by the game, after 2: three attacks
//                                                                4  main, by the server, after 2: own a myth hero
// A season of three steps (10 points each, 15 a week from dailies) with a daily and a season quest, an attendance of
// three days and two achievements.
class QuestsTest : public ServiceTest {
 protected:
  QuestsTest() {
    content.Write("master/MasterQuest.json", R"({'Defaults': {'Enabled': true},
        'Rows': [{'ID': 0, 'Type': 'Daily', 'CheckOnServer': true, 'CheckType': 'WinBattle', 'Repeat': 2,
                  'Rewards': [{'RewardType': 'Gold', 'RewardValue': 100}]},
                 {'ID': 1, 'Type': 'Daily', 'CheckType': 'KillMonster', 'Repeat': 10,
                  'Rewards': [{'RewardType': 'Gold', 'RewardValue': 10}]},
                 {'ID': 2, 'Type': 'Main', 'CheckOnServer': true, 'CheckType': 'CardLevelUp', 'Repeat': 1,
                  'Rewards': [{'RewardType': 'Gold', 'RewardValue': 1000}]},
                 {'ID': 3, 'Type': 'Main', 'PrevQuest': [2], 'CheckType': 'Attack', 'Repeat': 3,
                  'Rewards': [{'RewardType': 'Cash', 'RewardValue': 5}]},
                 {'ID': 4, 'Type': 'Main', 'CheckOnServer': true, 'CheckType': 'MythCardCount', 'Repeat': 1,
                  'PrevQuest': [2], 'Rewards': [{'RewardType': 'Cash', 'RewardValue': 7}]}]})");
    content.Write("master/MasterSeasonPassQuest.json", R"({'Defaults': {'Enabled': true, 'CheckOnServer': true,
        'CheckType': 'WinBattle', 'Repeat': 1},
        'Rows': [{'ID': 0, 'Type': 'Daily', 'Rewards': [{'RewardType': 'SeasonPassPoint', 'RewardValue': 12}]},
                 {'ID': 2, 'Type': 'Daily', 'CheckType': 'Login', 'Rewards': [{'RewardType': 'Gold', 'RewardValue': 9}]},
                 {'ID': 1, 'Type': 'Season', 'CheckOnServer': false, 'CheckType': 'KillMonster', 'Repeat': 5,
                  'Rewards': [{'RewardType': 'SeasonPassPoint', 'RewardValue': 10}]}]})");
    WriteSeason("'MaxStep': 2, 'LimitStep': true");
    content.Write("master/MasterEventAttendance.json", R"([{'ID': 0, 'Enabled': true,
        'BeginDate': '2030-05-01T00:00:00Z', 'EndDate': '2030-06-01T00:00:00Z',
        'Rewards': [{'Rewards': [{'RewardType': 'Gold', 'RewardValue': 7}]},
                    {'Rewards': [{'RewardType': 'Gold', 'RewardValue': 70}]},
                    {'Rewards': [{'RewardType': 'Gold', 'RewardValue': 700}]}]}])");
    content.Write("master/MasterAchievement.json", R"({'Defaults': {'Enabled': true, 'ProcessBy': 'GreaterOrEqual',
        'ConditionValue': 1, 'RewardType': 'Cash', 'RewardValue': 1},
        'Rows': [{'ID': 0, 'ConditionType': 'KillMonster', 'Repeat': 10},
                 {'ID': 1, 'ConditionType': 'KillMonster', 'Repeat': 100},
                 {'ID': 2, 'ConditionType': 'Level', 'ConditionValue': 2, 'Repeat': 1}]})");
    content.Write("master/MasterDayProgressEvent.json", R"([{'ID': 0, 'Enabled': true, 'Type': 'MythQuest', 'Group': 1,
        'FinishedCheckQuestID': 3, 'BeginDate': '2030-05-01T00:00:00Z', 'EndDate': '2030-06-01T00:00:00Z'}])");
    content.Write("master/MasterDayProgressQuest.json", R"({'Defaults': {'Enabled': true, 'EventType': 'MythQuest',
        'Group': 1, 'CheckType': 'WinBattle', 'Rewards': [{'RewardType': 'Gold', 'RewardValue': 3}]},
        'Rows': [{'ID': 0, 'Type': 'Day1', 'Repeat': 1, 'Score': 5}, {'ID': 1, 'Type': 'Day2', 'Repeat': 2, 'Score': 5},
                 {'ID': 2, 'Type': 'Progress', 'Repeat': 5},
                 {'ID': 3, 'Type': 'Progress', 'Repeat': 10,
                  'Rewards': [{'RewardType': 'SelectMythCard', 'RewardValue': 1, 'ArrayValues': [27]}]}]})");
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    values.insert(values.rfind('}'), R"(, "SeasonPassPointPerStep": 10)");
    content.Write("master/ConstValue.json", values);
    Restart();
  }

  // The season of three steps, each paying gold on the free track and twice that on the upgraded one; `cap` gives its
  // "MaxStep" and whether it caps the steps there ("LimitStep").
  void WriteSeason(const std::string& cap) {
    content.Write("master/MasterSeasonPass.json", R"([{'ID': 0, 'Enabled': true, 'SeasonNum': 1, 'Duration': 28, )" +
                                                      cap + R"(, 'StepUpPrice': 2, 'PointLimitInWeek': 15,
        'SeasonPassQuestIDs': [0, 1, 2],
        'SeasonPassRewards': [
          {'Step': 0, 'FreePassReward': {'RewardType': 'Gold', 'RewardValue': 1},
           'DiaPassReward': {'RewardType': 'Gold', 'RewardValue': 2}},
          {'Step': 1, 'FreePassReward': {'RewardType': 'Gold', 'RewardValue': 10},
           'DiaPassReward': {'RewardType': 'Gold', 'RewardValue': 20}},
          {'Step': 2, 'FreePassReward': {'RewardType': 'Gold', 'RewardValue': 100},
           'DiaPassReward': {'RewardType': 'Gold', 'RewardValue': 200}}]}])");
  }

  Ref<UserQuestInfo> Quest(const Ref<UserInfo>& user, int id) {
    return user->CurQuests.Find([&](const Ref<UserQuestInfo>& quest) { return quest->MasterQuestID == id; });
  }
  int64_t CountOf(int id) {
    const auto quest = Quest(BootedUser(), id);
    return quest ? quest->Count : -1;
  }
  void Win(int battles = 1) {
    RunAsFunction([&](CloudCall& call) {
      for (int battle = 0; battle < battles; ++battle)
        call.deeds.Add({.checkType = "WinBattle", .condition = "Outpost"});
    });
  }
  Answer Report(const std::string& quests, const std::string& seasonQuests = "[]",
                const std::string& achievements = "[]") {
    return Call(
        "ReportLocalUserData",
        {{"QuestProgress", quests}, {"SeasonPassQuestProgress", seasonQuests}, {"AchievementProgress", achievements}});
  }
};

TEST_F(QuestsTest, TheServerCountsItsQuestsFromWhatItAnswersAndPaysEachOnce) {
  const Ref<UserInfo> first = BootedUser();
  EXPECT_EQ(first->CurQuests.Select([](const Ref<UserQuestInfo>& quest) { return quest->MasterQuestID; }),
            List<int>({0, 1, 2}))
      << "the second main quest waits for the first";
  EXPECT_EQ(Call("ClaimQuestReward", {{"ID", 0}}).error, "Not_Finished_Quest");

  Win(3);
  EXPECT_EQ(CountOf(0), 2) << "a count stops at its goal";
  const int gold = BootedUser()->Gold;
  EXPECT_EQ(Call("ClaimQuestReward", {{"ID", 0}}).error, "");
  EXPECT_EQ(BootedUser()->Gold, gold + 100);

  // A card that comes in is raised by nothing, nor does one fed away to another's level count against it.
  RunAsFunction([](CloudCall& call) {
    UserInfo& user = *call.user();
    user.allCards.Add(CardInfo::CreateMockCardInfo(901, user.allCards[0]->MasterCardID, 30, 3));
  });
  EXPECT_EQ(CountOf(2), 0) << "a new card of level 30 raised no level";

  // Raising a card's level counts wherever it happens; the main quest then makes way for the next.
  RunAsFunction([](CloudCall& call) {
    UserInfo& user = *call.user();
    user.allCards[0]->Level += 2;
    user.allCards.RemoveAll([](const Ref<CardInfo>& card) { return card->ID == 901; });
  });
  EXPECT_EQ(CountOf(2), 1);
  EXPECT_EQ(Call("ClaimQuestReward", {{"ID", 2}}).error, "");
  EXPECT_EQ(CountOf(2), -1);
  EXPECT_EQ(CountOf(3), 0);

  // The next server day starts the dailies afresh, and its battles count there.
  now = now.AddDays(1);
  EXPECT_FALSE(Quest(BootedUser(), 0)->Rewarded);
  EXPECT_EQ(CountOf(0), 0);
  Win();
  EXPECT_EQ(CountOf(0), 1);
}

TEST_F(QuestsTest, AForgedReportNeitherCountsAServerQuestNorLowersACount) {
  EXPECT_EQ(Report(R"([{"Key": 0, "Value": 2}, {"Key": 2, "Value": 1}, {"Key": 1, "Value": 25}])").error, "");
  EXPECT_EQ(CountOf(0), 0) << "the server counts its own";
  EXPECT_EQ(CountOf(2), 0);
  EXPECT_EQ(CountOf(1), 10) << "up to the goal";
  EXPECT_EQ(Call("ClaimQuestReward", {{"ID", 0}}).error, "Not_Finished_Quest");

  Report(R"([{"Key": 1, "Value": 3}])");
  EXPECT_EQ(CountOf(1), 10);
  EXPECT_EQ(Report(R"([{"Key": 1, "Value": -4}])").status, 400);
  EXPECT_EQ(Call("ClaimQuestReward", {{"ID", 1}}).error, "");
  const int gold = BootedUser()->Gold;
  Report(R"([{"Key": 1, "Value": 10}])");
  Call("ClaimQuestReward", {{"ID", 1}});
  EXPECT_EQ(BootedUser()->Gold, gold) << "a report does not open a paid quest again";
  EXPECT_TRUE(Quest(BootedUser(), 1)->Rewarded);

  // Season quests and achievements by the same rules.
  Report("[]", R"([{"Key": 0, "Value": 1}, {"Key": 1, "Value": 9}])",
         R"([{"Key": 0, "Value": 40}, {"Key": 1, "Value": 40}])");
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->CurSeasonPassQuests[0]->Count, 0);
  EXPECT_EQ(user->CurSeasonPassQuests[1]->Count, 5);
  EXPECT_EQ(user->GetAchieveProgress(0), 10) << "a step of a chain stops at its goal";
  EXPECT_EQ(user->GetAchieveProgress(1), 40) << "its top keeps counting";
  Report("[]", "[]", R"([{"Key": 1, "Value": 2}])");
  EXPECT_EQ(BootedUser()->GetAchieveProgress(1), 40);
}

TEST_F(QuestsTest, AchievementsPayOnceTheirGoalIsReachedByReportOrByThePlayersState) {
  const int cash = BootedUser()->Cash;
  EXPECT_EQ(Call("ReqAchiReward", {{"ID", 0}}).error, "NOT_ACHIEVED");
  EXPECT_EQ(Call("ReqAchiReward", {{"ID", 2}}).error, "NOT_ACHIEVED") << "level 2 is not reached";
  Report("[]", "[]", R"([{"Key": 0, "Value": 10}])");
  EXPECT_EQ(Call("ReqAchiReward", {{"ID", 0}}).error, "");
  RunAsFunction([](CloudCall& call) { call.user()->Level = 2; });
  EXPECT_EQ(Call("ReqAchiReward", {{"ID", 2}}).error, "");
  EXPECT_EQ(BootedUser()->Cash, cash + 2);
  EXPECT_EQ(BootedUser()->RewardedAchievement, List<int>({0, 2}));
}

TEST_F(QuestsTest, AnAttendanceCountsOneDayADayAndPaysEachReachedDayOnce) {
  const auto attendance = [&] { return BootedUser()->CurEventAttendanceList[0]; };
  EXPECT_EQ(attendance()->AttendanceCnt, 1);
  EXPECT_EQ(attendance()->AttendanceCnt, 1) << "the same day counts once";
  Restart();
  EXPECT_EQ(attendance()->AttendanceCnt, 1) << "also once the server has read the player again from its store";
  EXPECT_EQ(Call("ReqAttendancePresnet", {{"Day", 1}, {"MasterID", 0}}).error, "NOT_YET_ATTENDED");
  const int gold = BootedUser()->Gold;
  EXPECT_EQ(Call("ReqAttendancePresnet", {{"Day", 0}, {"MasterID", 0}}).error, "");
  now = now.AddDays(1);
  EXPECT_EQ(Call("ReqAttendancePresnet", {{"Day", 1}, {"MasterID", 0}}).error, "");
  EXPECT_EQ(BootedUser()->Gold, gold + 77);
  EXPECT_EQ(attendance()->RewardedDays, List<int>({0, 1}));
  EXPECT_EQ(Call("ReqAttendancePresnet", {{"Day", 3}, {"MasterID", 0}}).status, 400);
}

TEST_F(QuestsTest, TheSeasonPassClimbsByQuestPointsWithinTheWeeksLimitAndPaysEachStepOnce) {
  const Ref<SeasonPassInfo> fresh = BootedUser()->CurSeasonPass;
  EXPECT_EQ(fresh->MasterSeasonPassID, 0);
  EXPECT_EQ(fresh->PointPerStep, 10);
  EXPECT_EQ(Call("ReqSeasonPassQuestReward", {{"QuestID", 2}}).error, "") << "a visit is done by coming";
  EXPECT_EQ(Call("ReqSeasonPassQuestReward", {{"QuestID", 0}}).error, "Not_Finished_Quest");
  Win();
  EXPECT_EQ(Call("ReqSeasonPassQuestReward", {{"QuestID", 0}}).error, "");
  Ref<SeasonPassInfo> pass = BootedUser()->CurSeasonPass;
  EXPECT_EQ(pass->SeasonPassPoint, 12);
  EXPECT_EQ(pass->SeasonPassStep, 1);

  // The next day's daily is worth only what is left of the week's 15.
  now = now.AddDays(1);
  Win();
  EXPECT_EQ(Call("ReqSeasonPassQuestReward", {{"QuestType", "Daily"}}).error, "");
  pass = BootedUser()->CurSeasonPass;
  EXPECT_EQ(pass->SeasonPassPoint, 15);
  EXPECT_TRUE(pass->IsOverPointInWeek());

  const int gold = BootedUser()->Gold;
  EXPECT_EQ(Call("ReqSeasonPassReward", {{"Step", 2}, {"IsDiaPassReward", false}}).error, "NOT_REACHED_STEP");
  EXPECT_EQ(Call("ReqSeasonPassReward", {{"Step", 1}, {"IsDiaPassReward", true}}).error, "NOT_PURCHASED_SEASONPASS");
  EXPECT_EQ(Call("ReqSeasonPassReward", {{"Step", 1}, {"IsDiaPassReward", false}}).error, "");
  EXPECT_EQ(Call("ReqSeasonPassReward", {{"AllTake", true}}).error, "");
  EXPECT_EQ(BootedUser()->Gold, gold + 11);
  EXPECT_EQ(Call("ReqSeasonPassReward", {{"Step", 1}, {"IsDiaPassReward", false}}).error, "Already_Rewarded_Step")
      << "paid by a claim before the last";

  // A step for cash, up to the last.
  const int cash = BootedUser()->Cash;
  EXPECT_EQ(Call("PurchaseSeasonPassStepUp").error, "");
  EXPECT_EQ(BootedUser()->CurSeasonPass->SeasonPassStep, 2);
  EXPECT_EQ(BootedUser()->Cash, cash - 2);
  EXPECT_EQ(Call("PurchaseSeasonPassStepUp").error, "SEASONPASS_MAX_STEP");
  EXPECT_EQ(BootedUser()->Cash, cash - 2);

  // The upgraded track, once bought, pays every step reached.
  RunAsFunction([](CloudCall& call) { call.user()->CurSeasonPass->BuyDiaPass = true; });
  EXPECT_EQ(Call("ReqSeasonPassReward", {{"AllTake", true}}).error, "");
  EXPECT_EQ(BootedUser()->Gold, gold + 11 + 100 + 222);
  EXPECT_EQ(BootedUser()->CurSeasonPass->GetRemainRewardCnt(), 0);
}

TEST_F(QuestsTest, ADayProgressEventOpensADayAtATimeAndPaysItsMilestonesByTheClaimedQuestsPoints) {
  EXPECT_EQ(BootedUser()->MythQuest->MasterEventID, 0);
  EXPECT_EQ(Call("ClaimDayProgressQuestReward", {{"ID", 0}}).error, "Not_Finished_Quest");
  Win(2);
  EXPECT_EQ(Call("ClaimDayProgressQuestReward", {{"ID", 0}}).error, "");
  EXPECT_EQ(Call("ClaimDayProgressQuestReward", {{"ID", 1}}).error, "QUEST_LOCKED") << "day 2 has not begun";
  EXPECT_EQ(Call("ClaimDayProgressQuestReward", {{"ID", 3}}).error, "Not_Finished_Quest");
  EXPECT_EQ(Call("ClaimDayProgressQuestReward", {{"ID", 2}}).error, "") << "5 points";

  now = now.AddDays(1);
  EXPECT_EQ(Call("ClaimDayProgressQuestReward", {{"ID", 1}}).error, "") << "both battles of the first day counted";
  EXPECT_EQ(Call("ClaimDayProgressQuestReward", {{"ID", 3}, {"MythCardID", 5}}).error, "NOT_SELECTABLE_MYTH_CARD");
  EXPECT_EQ(Call("ClaimDayProgressQuestReward", {{"ID", 3}, {"MythCardID", 27}}).error, "");
  const Ref<UserInfo> user = BootedUser();
  EXPECT_TRUE(user->MythQuest->Done);
  EXPECT_EQ(user->MythQuest->RewardedMythMasterIDs, List<int>({27}));
  EXPECT_TRUE(user->allCards.Any([](const Ref<CardInfo>& card) { return card->MasterCardID == 27; }));
}

// The myth quest's last milestone brings a myth hero: it takes the throne of each deck that has none, where the home's
// table shows it, and the main quest that asks for a myth hero is done by it.
TEST_F(QuestsTest, AMythHeroTakesTheEmptyThronesAndFinishesTheQuestThatAsksForOne) {
  MasterTable::Instance().MasterCard[27]->Tier = MYTH_TIER;
  RunAsFunction([](CloudCall& call) { call.user()->allCards[0]->Level += 2; });
  ASSERT_EQ(Call("ClaimQuestReward", {{"ID", 2}}).error, "");
  EXPECT_EQ(CountOf(4), 0);
  EXPECT_EQ(Call("ClaimQuestReward", {{"ID", 4}}).error, "Not_Finished_Quest");
  RunAsFunction([](CloudCall& call) {  // a second deck, whose throne is taken, and a third with none
    auto& decks = call.user()->BattleSetting;
    for (const int myth : {26, BattleSetting::kEmptySlot}) {
      decks.Add(Util::DeepCopy(decks[0]));
      decks.Last()->MythCard = myth;
    }
  });

  Win(3);
  now = now.AddDays(1);
  for (const int quest : {0, 1, 2}) ASSERT_EQ(Call("ClaimDayProgressQuestReward", {{"ID", quest}}).error, "");
  ASSERT_EQ(Call("ClaimDayProgressQuestReward", {{"ID", 3}, {"MythCardID", 27}}).error, "");
  const Ref<UserInfo> user = BootedUser();
  const Ref<CardInfo> myth = user->allCards.Find([](const Ref<CardInfo>& card) { return card->MasterCardID == 27; });
  ASSERT_TRUE(myth);
  EXPECT_EQ(user->BattleSetting.Select([](const Ref<BattleSetting>& deck) { return deck->MythCard; }),
            List<int>({myth->ID, 26, myth->ID}));
  EXPECT_EQ(CountOf(4), 1);
  const int cash = user->Cash;
  EXPECT_EQ(Call("ClaimQuestReward", {{"ID", 4}}).error, "");
  EXPECT_EQ(BootedUser()->Cash, cash + 7);
}

// A claim whose answer was lost is sent again: it is answered as the first was, with the rewards of the first and the
// player as they are, and pays nothing more. A claim of something that an earlier claim paid is refused.
// A season that does not cap its steps pays its rows above the cap once for each step climbed beyond it, by "AllTake"
// and by a claim of one step past the cap alike, on each track.
TEST_F(QuestsTest, AnUncappedSeasonPaysItsRewardAboveTheCapOnceForEachStepBeyondIt) {
  WriteSeason("'MaxStep': 1, 'LimitStep': false");
  Restart();
  ASSERT_EQ(Call("ReqUpdateSeasonPass").error, "");  // the season's pass is begun
  const auto climbTo = [&](int step) {
    RunAsFunction([step](CloudCall& call) { call.user()->CurSeasonPass->SeasonPassStep = step; });
  };
  climbTo(4);  // three steps beyond the cap
  const int gold = BootedUser()->Gold;
  EXPECT_EQ(Press("all", "ReqSeasonPassReward", {{"AllTake", true}}).error, "");
  EXPECT_EQ(BootedUser()->Gold, gold + 1 + 10 + 3 * 100);
  EXPECT_EQ(Press("all", "ReqSeasonPassReward", {{"AllTake", true}}).error, "") << "the same claim again";
  EXPECT_EQ(Call("ReqSeasonPassReward", {{"AllTake", true}}).error, "Already_Rewarded_Step") << "a new claim";
  EXPECT_EQ(BootedUser()->Gold, gold + 311);

  climbTo(5);
  EXPECT_EQ(Call("ReqSeasonPassReward", {{"Step", 6}, {"IsDiaPassReward", false}}).error, "NOT_REACHED_STEP");
  EXPECT_EQ(Call("ReqSeasonPassReward", {{"Step", 5}, {"IsDiaPassReward", false}}).error, "");
  EXPECT_EQ(BootedUser()->Gold, gold + 411);
  EXPECT_EQ(Call("ReqSeasonPassReward", {{"Step", 3}, {"IsDiaPassReward", false}}).error, "Already_Rewarded_Step")
      << "every step beyond the cap is paid";
  EXPECT_EQ(BootedUser()->CurSeasonPass->RewardedSteps, (List<int>{0, 1, 2, 3, 4, 5}));

  RunAsFunction([](CloudCall& call) { call.user()->CurSeasonPass->BuyDiaPass = true; });
  EXPECT_EQ(Call("ReqSeasonPassReward", {{"AllTake", true}}).error, "");
  EXPECT_EQ(BootedUser()->Gold, gold + 411 + 2 + 20 + 4 * 200);
}

TEST_F(QuestsTest, AClaimSentAgainAfterALostAnswerIsAnsweredAsTheFirstWasAndPaysNothing) {
  Win(2);
  Report(R"([{"Key": 1, "Value": 10}])", "[]", R"([{"Key": 0, "Value": 10}])");
  RunAsFunction([](CloudCall& call) {
    call.user()->Level = 2;
    call.user()->Cash = 100;
  });
  struct Case {
    const char* function;
    Dict params;
    const char* refusedAnew;  // to a new press of the same claim
  };
  const List<Case> cases = {
      {"ClaimQuestReward", {{"ID", 0}}, "Already_Rewarded_Quest"},
      {"ReqAchiReward", {{"ID", 0}}, "ALREADY_REWARDED"},
      {"ReqAttendancePresnet", {{"Day", 0}, {"MasterID", 0}}, "ERROR_ALREADY_TAKEN"},
      {"ReqSeasonPassQuestReward", {{"QuestID", 2}}, "Already_Rewarded_Quest"},
      {"ReqSeasonPassReward", {{"Step", 0}, {"IsDiaPassReward", false}}, "Already_Rewarded_Step"},
      {"ClaimDayProgressQuestReward", {{"ID", 0}}, "Already_Rewarded_Quest"},
      {"ReqTodayChainLoginReward", {}, "ERROR_ALREADY_TAKEN"},
  };
  for (const Case& one : cases) {
    const Answer first = Press("claim", one.function, one.params);
    ASSERT_EQ(first.error, "") << one.function;
    const int gold = BootedUser()->Gold;
    const int cash = BootedUser()->Cash;
    const Answer again = Press("claim", one.function, one.params);
    EXPECT_EQ(ToJson(again.envelope), ToJson(first.envelope)) << one.function;
    EXPECT_EQ(Call(one.function, one.params).error, one.refusedAnew) << one.function;
    EXPECT_EQ(BootedUser()->Gold, gold) << one.function;
    EXPECT_EQ(BootedUser()->Cash, cash) << one.function;
  }

  // The step bought after a lost answer is bought once; a new press buys the next.
  const int step = BootedUser()->CurSeasonPass->SeasonPassStep;
  const int cash = BootedUser()->Cash;
  EXPECT_EQ(Press("step", "PurchaseSeasonPassStepUp").error, "");
  EXPECT_EQ(Press("step", "PurchaseSeasonPassStepUp").error, "");
  EXPECT_EQ(BootedUser()->CurSeasonPass->SeasonPassStep, step + 1);
  EXPECT_EQ(BootedUser()->Cash, cash - 2);
  EXPECT_EQ(Call("PurchaseSeasonPassStepUp").error, "");
  EXPECT_EQ(BootedUser()->CurSeasonPass->SeasonPassStep, step + 2);
  EXPECT_EQ(BootedUser()->Cash, cash - 4);
}

// The claims whose first answer changes what the claim finds: a main quest leaves the diary once paid, and a season
// quest that climbs the pass to its last step leaves no step to climb. Their repeats are still the first claim's.
TEST_F(QuestsTest, AClaimSentAgainIsAnsweredAsTheFirstAlsoWhenItsQuestLeftTheDiaryOrThePassReachedItsLastStep) {
  RunAsFunction([](CloudCall& call) { call.user()->allCards[0]->Level += 2; });
  const Answer first = Press("main", "ClaimQuestReward", {{"ID", 2}});
  ASSERT_EQ(first.error, "");
  ASSERT_EQ(CountOf(2), -1) << "the paid main quest has left the diary";
  int gold = BootedUser()->Gold;
  const Answer again = Press("main", "ClaimQuestReward", {{"ID", 2}});
  EXPECT_EQ(again.error, "");
  EXPECT_EQ(ToJson(again.result.AsMap()["Rewards"]), ToJson(first.result.AsMap()["Rewards"]));
  EXPECT_EQ(BootedUser()->Gold, gold);
  Report(R"([{"Key": 1, "Value": 10}])");
  ASSERT_EQ(Call("ClaimQuestReward", {{"ID", 1}}).error, "");
  EXPECT_EQ(Call("ClaimQuestReward", {{"ID", 2}}).error, "Invalid_Quest_ID") << "paid by a claim before the last";

  Win();
  ASSERT_EQ(Call("ReqSeasonPassQuestReward", {{"QuestID", 0}}).error, "");
  Report("[]", R"([{"Key": 1, "Value": 5}])");
  for (const Dict& params : {Dict{{"QuestID", 1}}, Dict{{"QuestType", "Etc"}}}) {
    SCOPED_TRACE(ToJson(params));
    if (params.Contains("QuestType")) {  // the pass a step below its last again, the season quest unpaid
      RunAsFunction([](CloudCall& call) {
        call.user()->CurSeasonPass->SeasonPassStep = 1;
        call.user()->CurSeasonPass->SeasonPassPoint = 12;
        for (const Ref<SeasonPassQuestInfo>& quest : call.user()->CurSeasonPassQuests) {
          if (quest->MasterSeasonPassQuestID == 1) quest->IsRewarded = false;
        }
      });
    }
    const std::string press = ToJson(params).size() > 14 ? "page" : "quest";
    const Answer climbed = Press(press, "ReqSeasonPassQuestReward", params);
    ASSERT_EQ(climbed.error, "");
    ASSERT_TRUE(BootedUser()->CurSeasonPass->IsMaxStep());
    gold = BootedUser()->Gold;
    const int points = BootedUser()->CurSeasonPass->SeasonPassPoint;
    const Answer repeated = Press(press, "ReqSeasonPassQuestReward", params);
    EXPECT_EQ(repeated.error, "");
    EXPECT_EQ(ToJson(repeated.result.AsMap()["Rewards"]), ToJson(climbed.result.AsMap()["Rewards"]));
    EXPECT_EQ(BootedUser()->CurSeasonPass->SeasonPassPoint, points);
    EXPECT_EQ(BootedUser()->Gold, gold);
  }
  EXPECT_EQ(Call("ReqSeasonPassQuestReward", {{"QuestID", 2}}).error, "SEASONPASS_MAX_STEP")
      << "a fresh claim at the last step is refused";
}

// A step bought in one season and a step of the next season reached by points are two things: a purchase there from
// the step before is bought and charged.
TEST_F(QuestsTest, AStepBoughtInAnEarlierSeasonIsNotTakenForAPurchaseSentAgain) {
  RunAsFunction([](CloudCall& call) { call.user()->Cash = 100; });
  ASSERT_EQ(Call("PurchaseSeasonPassStepUp").error, "");
  ASSERT_EQ(BootedUser()->Cash, 98);
  const int64_t season = BootedUser()->CurSeasonPass->StartDate.ToServerTime().ticks;

  for (int week = 0; week < 5; ++week) {  // a sign-in is kept by playing
    now = now.AddDays(6);
    Call("ReqUpdateQuestList");
  }
  Win();
  ASSERT_EQ(Call("ReqSeasonPassQuestReward", {{"QuestID", 0}}).error, "");
  ASSERT_NE(BootedUser()->CurSeasonPass->StartDate.ToServerTime().ticks, season) << "the next season runs";
  ASSERT_EQ(BootedUser()->CurSeasonPass->SeasonPassStep, 1) << "reached by points";
  EXPECT_EQ(Call("PurchaseSeasonPassStepUp").error, "");
  EXPECT_EQ(BootedUser()->CurSeasonPass->SeasonPassStep, 2);
  EXPECT_EQ(BootedUser()->Cash, 96);
  EXPECT_EQ(Call("PurchaseSeasonPassStepUp").error, "SEASONPASS_MAX_STEP");
  EXPECT_EQ(BootedUser()->Cash, 96);
}

// On the shipped content: a transcendence ticket lifts a held hero to its top level in one call, and every running
// errand to raise heroes' levels counts the levels it climbed, up to its goal, as any other rise of a held hero does.
class ShippedQuestsTest : public ServiceTest {
 protected:
  ShippedQuestsTest() : ServiceTest(Paths::SourceDir() + "/content") {}

  // Each running errand counted by the heroes' levels, with its goal and its count.
  List<std::tuple<std::string, int, int64_t>> LevelErrands() {
    const Ref<UserInfo> user = BootedUser();
    List<std::tuple<std::string, int, int64_t>> errands;
    for (const Ref<UserQuestInfo>& quest : user->CurQuests) {
      const Ref<MasterQuest> master = quest->GetMasterQuest();
      if (master && master->CheckType == "CardLevelUp")
        errands.Add({"quest " + std::to_string(master->ID), master->Repeat, quest->Count});
    }
    for (const Ref<SeasonPassQuestInfo>& quest : user->CurSeasonPassQuests) {
      const Ref<MasterSeasonPassQuest> master = quest->GetMasterSeasonPassQuest();
      if (master && master->CheckType == "CardLevelUp")
        errands.Add({"season quest " + std::to_string(master->ID), master->Repeat, quest->Count});
    }
    return errands;
  }
};

TEST_F(ShippedQuestsTest, AHeldHerosClimbByATranscendenceTicketCountsTheLevelsItClimbed) {
  for (const int climb : {5, 98}) {
    RunAsFunction([&](CloudCall& call) {
      UserInfo& user = *call.user();
      CardInfo& card = *user.allCards[0];
      card.IsTr = false;
      card.TrGrade = -1;
      card.Grade = 0;
      card.Level = card.GetMasterCard()->MaxLv - climb;
      user.TRTicket = card.GetMasterCard()->TRTicketRatio;
    });
    RunAsFunction([](CloudCall& call) {  // apart, as the seeded level is a rise of its own
      UserInfo& user = *call.user();
      for (const Ref<UserQuestInfo>& quest : user.CurQuests) quest->Count = 0;
      for (const Ref<SeasonPassQuestInfo>& quest : user.CurSeasonPassQuests) quest->Count = 0;
    });
    const List<std::tuple<std::string, int, int64_t>> before = LevelErrands();
    ASSERT_GE(before.Count(), 2) << "a daily and a season errand raise heroes' levels";
    const Ref<CardInfo> card = BootedUser()->allCards[0];
    ASSERT_EQ(Call("TranscendenceByTRTicket", {{"CardObjectID", card->objectId}}).error, "");
    ASSERT_EQ(BootedUser()->GetCardInfo(card->ID)->Level, card->GetMasterCard()->MaxLv);
    for (const auto& [errand, goal, count] : LevelErrands())
      EXPECT_EQ(count, std::min(climb, goal)) << errand << " after a climb of " << climb << " levels";
  }
}

}  // namespace
