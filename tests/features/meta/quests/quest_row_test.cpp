#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/general_reward.h"
#include "data/master/illustration_info.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/master/reward_text.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "features/meta/quests/diary_menu.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

// Three steps of a chain that all start together, added to the quest table for the test.
class QuestChain : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    List<Ref<MasterQuest>>& table = MasterTable::Instance().MasterQuest;
    kept = table.Count();
    for (int step = 0; step < 3; ++step) {
      const auto quest = New<MasterQuest>();
      quest->ID = table.Count();
      quest->Enabled = true;
      quest->Type = "Main";
      quest->Group = "LABEL_DIARY";
      quest->StartType = step == 0 ? "AllStartSameGroup" : "None";
      quest->Desc = table[step]->Desc;
      quest->Repeat = 1;
      quest->TextColor = "FFE28C";
      const auto reward = New<GeneralReward>();
      reward->RewardType = "Gold";
      reward->RewardValue = 100 * (step + 1);
      quest->Rewards = {reward};
      table.Add(quest);
    }
  }
  void TearDown() override {
    List<Ref<MasterQuest>>& table = MasterTable::Instance().MasterQuest;
    while (table.Count() > kept) table.RemoveAt(table.Count() - 1);
    ScreenTest::TearDown();
  }
  int kept = 0;
};

// The row of the middle step lists the chain under the group's name: the step before it in green, it and the one after
// in white, each with its reward.
TEST_F(QuestChain, TheMiddleStepsRowListsTheChainWithTheStepsBeforeItDone) {
  const List<Ref<MasterQuest>>& table = MasterTable::Instance().MasterQuest;
  const Ref<MasterQuest> middle = table[kept + 1];
  const std::string chain = UIListItemQuest::GroupChain(*middle);
  const auto line = [&](int step, const std::string& colour) {
    return "[" + colour + "]" + table[kept + step]->GetDesc() + " (" +
           ClientUtil::GetRewardName(table[kept + step]->Rewards[0], true) + ")[-]";
  };
  EXPECT_EQ(chain, "[FFE28C]" + ClientUtil::GetLocalStr("LABEL_DIARY") + "[-]\n" + line(0, "00CC00") + "\n" +
                       line(1, "FFFFFF") + "\n" + line(2, "FFFFFF"));
  table[kept]->StartType = "None";
  EXPECT_EQ(UIListItemQuest::GroupChain(*middle), "") << "a chain whose steps open one after another";

  table[kept]->StartType = "AllStartSameGroup";
  const auto row = Show<UIListItemQuest>(R"(<Use template="Hub/QuestRow"/>)");
  const auto quest = New<UserQuestInfo>();
  quest->MasterQuestID = middle->ID;
  row->Apply(quest);
  ASSERT_TRUE(row->tooltipBtn);
  EXPECT_TRUE(row->tooltipBtn->IsActive()) << "a quest without a tooltip of its own shows the chain";
  EXPECT_EQ(row->tooltipBtn->desc, chain);
}

// An event's quest writes its title on the tag; the others in the plain title.
TEST_F(QuestChain, AnEventQuestsTitleStandsOnItsTag) {
  const Ref<MasterQuest> quest = MasterTable::Instance().MasterQuest[kept];
  const auto row = Show<UIListItemQuest>(R"(<Use template="Hub/QuestRow"/>)");
  ASSERT_TRUE(row->tagRoot && row->tagTitle);
  const auto entry = New<UserQuestInfo>();
  entry->MasterQuestID = quest->ID;
  for (const std::string type : {"Event", "Main"}) {
    quest->Type = type;
    row->Apply(entry);
    const bool tagged = type == "Event";
    EXPECT_EQ(row->tagRoot->IsActive(), tagged) << type;
    EXPECT_EQ(row->tagTitle->IsActive(), tagged) << type;
    EXPECT_EQ(row->title->IsActive(), !tagged) << type;
  }
}

// An errand's title and its longest text, in two lines, end short of its reward's picture, whose count reads at the
// text floor's size.
TEST_F(QuestChain, AnErrandsWordsStandClearOfItsReward) {
  const auto row = Show<UIListItemQuest>(R"(<Use template="Hub/QuestRow"/>)");
  const auto entry = New<UserQuestInfo>();
  entry->MasterQuestID = MasterTable::Instance().MasterQuest[kept]->ID;
  row->Apply(entry);
  ASSERT_TRUE(row->rewardBox && row->rewardBox->IsActiveInScene());
  row->title->SetText("Spend a swap chance in battle, again and again");
  row->desc->SetText("Spend a swap chance 3 times in battle, and then once more");
  engine->StepFrames(2);
  const Rect reward = *Widget::BoundsOf(row->rewardBox->GetNode(), row->GetNode());
  for (const Handle<Label>& words : {row->title, row->desc}) {
    EXPECT_LT(Widget::BoundsOf(words->GetNode(), row->GetNode())->Right(), reward.Left()) << words->GetNode()->Name();
  }
  const Handle<Label> count = row->rewardBox->gemNum;
  ASSERT_TRUE(count->IsActiveInScene());
  EXPECT_GE(count->PrintedFontSize() * count->GetNode()->WorldScale().y / row->GetNode()->WorldScale().y, 14 - 0.01f);
}

// An errand that explains itself offers its tip on a button a finger can take, clear of the title beside it.
TEST_F(QuestChain, AnErrandsTipButtonIsAFingersSize) {
  const Ref<MasterQuest> quest = MasterTable::Instance().MasterQuest[kept + 1];
  const auto row = Show<UIListItemQuest>(R"(<Use template="Hub/QuestRow"/>)");
  const auto entry = New<UserQuestInfo>();
  entry->MasterQuestID = quest->ID;
  row->Apply(entry);
  engine->StepFrames(2);
  ASSERT_TRUE(row->tooltipBtn && row->tooltipBtn->IsActiveInScene()) << "the chain is its tip";
  const Rect tip = *Widget::BoundsOf(row->tooltipBtn->GetNode(), row->GetNode());
  EXPECT_GE(std::min(tip.width, tip.height), 44);
  EXPECT_LT(tip.Right(), Widget::BoundsOf(row->title->GetNode(), row->GetNode())->Left());
  Shot("errand-tip");
}

// An errand's hero stands on its row with its shadow, the same picture darkened behind it.
TEST_F(QuestChain, AnErrandsHeroStandsWithItsShadow) {
  const auto row = Show<UIListItemQuest>(R"(<Use template="Hub/QuestRow"/>)");
  const Ref<MasterQuest> quest = MasterTable::Instance().MasterQuest[kept];
  quest->CharacterID = MasterTable::Instance().Character.First()->ID;
  quest->CharacterScale = 1;
  const auto entry = New<UserQuestInfo>();
  entry->MasterQuestID = quest->ID;
  row->Apply(entry);
  ASSERT_TRUE(row->charShadow);
  EXPECT_TRUE(row->charImage->IsActiveInScene());
  EXPECT_TRUE(row->charShadow->IsActiveInScene());
  EXPECT_TRUE(row->charShadow->GetTexture() && row->charShadow->GetTexture() == row->charImage->GetTexture());
  Shot("quest-row-hero");
}

}  // namespace

namespace {

// The banner of a day whose errands are all done ends with the server's day also while the drawer is shut, and the
// list is asked for again.
TEST_F(ScreenTest, TheDoneDailiesBannerEndsAtMidnightWhileTheDiaryIsShut) {
  Util::SetServerTime(DateTime(2030, 5, 7, 23, 59, 50));
  user->CurQuests.Clear();
  const auto diary = Show<DiaryMenu>(R"(<Use template="Hub/DiaryMenu"/>)");
  diary->Init(user, hub);
  diary->slider->Open();
  Settle();
  ASSERT_TRUE(diary->dailyQuestFinished->IsActive()) << "dailies are there to be had, and none is listed";
  diary->slider->Close();
  Settle();
  ASSERT_FALSE(diary->IsOpen());
  Util::SetServerTime(DateTime(2030, 5, 8, 0, 0, 1));
  engine->StepFor(1.5f);
  EXPECT_FALSE(diary->dailyQuestFinished->IsActive());
}

// A player with nothing left to do sees the done-dailies banner over the empty list, its countdown the time alone.
TEST_F(ScreenTest, AnEmptyErrandListStandsUnderTheDoneDailiesBannerAndItsCountdown) {
  Util::SetServerTime(DateTime(2030, 5, 7, 21, 30, 0));
  user->CurQuests.Clear();
  const auto diary = Show<DiaryMenu>(R"(<Use template="Hub/DiaryMenu"/>)");
  diary->Init(user, hub);
  diary->slider->Open();
  Settle();
  ASSERT_TRUE(diary->dailyQuestFinished->IsActive());
  EXPECT_EQ(diary->questList->GetDataListCount(), 0) << "no errand is listed";
  Shot("diary-dailies-done");
  // The label is written once a second of real time: it reads the time left now, or a second more.
  const TimeSpan left = DateTime(2030, 5, 8) - Util::GetServerTime();
  const std::string shown = diary->nextDailyQuest->GetText();
  EXPECT_TRUE(shown == ClientUtil::GetRemainTimeStr(left) ||
              shown == ClientUtil::GetRemainTimeStr(left + TimeSpan::FromSeconds(1)))
      << shown;
}

}  // namespace
