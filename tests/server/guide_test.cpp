#include "data/master/general_reward.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/player/quest_records.h"
#include "server/service_fixture.h"

namespace {

class GuideTest : public ServiceTest {
 protected:
  GuideTest() {
    AddQuest(0, 2, "UserLevel", "", 2);  // the order, not the id, says which comes first
    AddQuest(1, 1, "CardCount", "", 1);
    AddQuest(2, 3, "Tutorial", "Tutorial_FirstSummon", 1);
  }
  ~GuideTest() override { MasterTable::Instance().MasterGuideQuest.Clear(); }

  void AddQuest(int id, double order, const std::string& check, const std::string& condition, int repeat) {
    auto& quests = MasterTable::Instance().MasterGuideQuest;
    const auto quest = New<MasterGuideQuest>();
    quest->ID = id;
    quest->Enabled = true;
    quest->Order = order;
    quest->CheckType = check;
    quest->Condition = condition;
    quest->Repeat = repeat;
    const auto gold = New<GeneralReward>();
    gold->RewardType = "Gold";
    gold->RewardValue = 100 * (id + 1);
    quest->Rewards = {gold};
    quests.Add(quest);
  }
  int64_t Gold() { return BootedUser()->Gold; }
};

TEST_F(GuideTest, AQuestPaysOnceWhenTheServersOwnRecordsSayItIsDone) {
  const int64_t before = Gold();
  EXPECT_EQ(Press("claim", "ClaimGuideQuestReward").error, "");
  EXPECT_EQ(Gold(), before + 200) << "the starting cards finish the first quest in order";
  EXPECT_EQ(BootedUser()->CurGuideQuest->MasterQuestID, 0);

  // The first claim sent again after a lost answer is answered as it was, for nothing.
  const Answer again = Press("claim", "ClaimGuideQuestReward");
  EXPECT_EQ(again.error, "");
  EXPECT_EQ(ToJson(again.result.AsMap()["Rewards"]), R"([{"Name":"GuideQuest","Gold":200}])");
  // Level 2 is not reached: the count the game might claim counts for nothing.
  EXPECT_EQ(Call("ClaimGuideQuestReward", {{"Count", 99}}).error, "QUEST_NOT_FINISHED");
  EXPECT_EQ(Gold(), before + 200);
  EXPECT_EQ(BootedUser()->CurGuideQuest->MasterQuestID, 0);
  RunAsFunction([](CloudCall& call) { call.user()->Level = 2; });
  EXPECT_EQ(Call("ClaimGuideQuestReward").error, "");
  EXPECT_EQ(Gold(), before + 300);

  EXPECT_EQ(Call("ClaimGuideQuestReward").error, "QUEST_NOT_FINISHED") << "the next quest is not done";
  EXPECT_EQ(Gold(), before + 300);
  Call("ClaimEasterEggReward", {{"EasterEggRewardType", "Tutorial_FirstSummon"}});
  EXPECT_EQ(Call("ClaimGuideQuestReward").error, "");
  EXPECT_EQ(Gold(), before + 600);
  EXPECT_EQ(BootedUser()->CurGuideQuest->MasterQuestID, -1);
  EXPECT_EQ(Call("ClaimGuideQuestReward").error, "GUIDE_QUESTS_ALL_DONE");
  EXPECT_EQ(Gold(), before + 600);
}

// A lesson's mark pays what the server's table gives it, once; a repeat after a lost answer hears the first payment
// again and is not paid twice. A mark the table does not know is noted and pays nothing.
TEST_F(GuideTest, ALessonsMarkPaysItsTableRewardOnceAndARepeatHearsTheFirstPayment) {
  File::WriteAtomic(data.Path() + "/easter_egg_rewards.json",
                    R"({"Rewards": {"Tutorial_Gacha9": [{"RewardType": "Cash", "RewardValue": 100, "Extra": -1}]}})");
  const int cash = BootedUser()->Cash;
  const Answer first = Press("mark", "ClaimEasterEggReward", {{"EasterEggRewardType", "Tutorial_Gacha9"}});
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(BootedUser()->Cash, cash + 100);
  ASSERT_TRUE(first.result["Rewards"].IsList());
  EXPECT_EQ(first.result["Rewards"].AsList().Count(), 1);

  const Answer repeat = Press("mark", "ClaimEasterEggReward", {{"EasterEggRewardType", "Tutorial_Gacha9"}});
  EXPECT_EQ(ToJson(repeat.result["Rewards"]), ToJson(first.result["Rewards"]));
  const Answer seenAgain = Call("ClaimEasterEggReward", {{"EasterEggRewardType", "Tutorial_Gacha9"}});
  EXPECT_EQ(seenAgain.error, "");
  EXPECT_FALSE(seenAgain.result.Get("Rewards").IsList()) << "a mark seen again pays nothing";
  EXPECT_EQ(BootedUser()->Cash, cash + 100) << "paid once";

  const int64_t gold = Gold();
  const Answer unknown = Call("ClaimEasterEggReward", {{"EasterEggRewardType", "GuideOutpost"}});
  EXPECT_EQ(unknown.error, "");
  EXPECT_FALSE(unknown.result.IsMap() && unknown.result.AsMap().Contains("Rewards"));
  EXPECT_EQ(Gold(), gold);
  EXPECT_EQ(BootedUser()->Cash, cash + 100);
  EXPECT_TRUE(BootedUser()->EasterEggRewardHistory.Contains("GuideOutpost"));
  const std::string named(100, 'm');  // the game names its marks, however long
  EXPECT_EQ(Call("ClaimEasterEggReward", {{"EasterEggRewardType", named}}).error, "");
  EXPECT_TRUE(BootedUser()->EasterEggRewardHistory.Contains(named));
}

TEST_F(GuideTest, TheStepLogKeepsTheLatestStepsOfAPlayerWithinItsBound) {
  for (int step = 0; step < 205; ++step) Call("SaveDynamoLog", {{"eventCode", Format("Intro{0}", step)}});
  EXPECT_NE(Call("SaveDynamoLog", {{"eventCode", ""}}).error, "");
  const std::string longest(100, 'x');  // a step's code is the game's, however long
  EXPECT_EQ(Call("SaveDynamoLog", {{"eventCode", longest}}).error, "");
  Value kept;
  RunAsFunction([&](CloudCall& call) { kept = call.notes().GetOr("TutorialSteps"); });
  ASSERT_EQ(kept.AsList().Count(), 200);
  EXPECT_EQ(kept[0]["Code"].AsText(), "Intro6");
  EXPECT_EQ(kept[199]["Code"].AsText(), longest);
}

}  // namespace
