// The guide quest's toast rolls its count to the goal and no further, and its panel folds to its button.

#include "features/meta/quests/guide_quest.h"

#include "data/master/master_quest.h"
#include "data/player/player_fixture.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// Runs a guide quest's progress toast and its folding panel on small inline layouts, stepping the
// engine by set amounts and then reading labels and active flags. ShowToast and Quest feed the
// first test, which applies one toast again and again with different goals and counts. The other
// two tests each build a viewer: one lets time and a toggle move it, the other sends a claim and
// plays the server by finishing the recorded call itself.
class GuideQuestTest : public ScreenTest {
 protected:
  Handle<GuideQuestToast> ShowToast() {
    return Show<GuideQuestToast>(R"(<Widget component="GuideQuestToast" size="492 116">
        <Label id="desc" maxWidth="360" maxLines="2"/><ProgressBar id="progressBar" size="260 12"/>
        <Label id="progress" maxWidth="104" maxLines="1"/><Node id="finishEff" active="false"/></Widget>)");
  }
  static Ref<MasterGuideQuest> Quest(int goal) {
    const auto quest = New<MasterGuideQuest>();
    quest->Repeat = goal;
    quest->Desc = "GUIDE_QUEST_GROW_A_HERO";
    return quest;
  }
};

TEST_F(GuideQuestTest, TheCountStopsAtTheGoalAndTheFinishShowsOnlyWhenTheBarFillsFromBelow) {
  const auto toast = ShowToast();
  struct Case {
    int64_t from, to;
    std::string shown;
    bool finished;
  };
  // With a goal of 5, 2 to 9 is cut to "5 / 5" and finishes, 1 to 3 stays short, and 5 to 8 starts
  // full, so nothing finishes. The toast is shared, so the second case also proves that the finish
  // shown by the first is hidden again.
  for (const Case& test : {Case{2, 9, "5 / 5", true}, Case{1, 3, "3 / 5", false}, Case{5, 8, "5 / 5", false}}) {
    toast->Apply(Quest(5), test.from, test.to, false);
    EXPECT_TRUE(toast->IsAnimating());
    engine->StepFor(1.5f);
    EXPECT_FALSE(toast->IsAnimating());
    EXPECT_EQ(toast->progress->GetText(), test.shown) << test.from << " to " << test.to;
    EXPECT_EQ(toast->finishEff->IsActive(), test.finished) << test.from << " to " << test.to;
  }
  toast->Apply(Quest(2000), 999, 1500, true);
  engine->StepFor(1);
  EXPECT_EQ(toast->progress->GetText(), "1500 / 2000") << "the count as it stands, without separators";
}

TEST_F(GuideQuestTest, ThePanelFoldsToItsButtonAndATapOnItOpensItAgainForTwoSeconds) {
  const auto viewer = Show<GuideQuestViewer>(R"(<Widget component="GuideQuestViewer" size="300 84" active="false">
      <Widget size="300 84"><With class="PositionTweener" id="tweenPos" from="-220 0" to="150 0" duration="0.25"
      enabled="false"/><Label id="desc"/><Button id="rewardBtn" size="72 60"><Node id="btnProgressbar"/></Button>
      </Widget></Widget>)");
  ASSERT_TRUE(viewer);
  // The layout starts inactive so that this call is the first enabling, from which the times below
  // count.
  viewer->SetActive(true);
  EXPECT_FALSE(viewer->canShow) << "shown once, when first enabled";
  EXPECT_FALSE(viewer->btnProgressbar->IsActive());
  engine->StepFor(1.9f);
  EXPECT_FALSE(viewer->btnProgressbar->IsActive());
  // 1.9 + 0.5 = 2.4 seconds, just past the two-second wait and the 0.25-second slide.
  engine->StepFor(0.5f);
  EXPECT_TRUE(viewer->btnProgressbar->IsActive()) << "folded after two seconds and the slide back";
  viewer->Toggle();
  EXPECT_FALSE(viewer->btnProgressbar->IsActive());
  engine->StepFor(2.4f);
  EXPECT_TRUE(viewer->btnProgressbar->IsActive());
  viewer->UserinfoUpdated(user);
  EXPECT_FALSE(viewer->GetNode()->IsActive());
}

// The reward is the server's to give: a refusal is told as a failure is, and the panel goes.
TEST_F(GuideQuestTest, AClaimTheServerRefusesIsToldAndHidesThePanel) {
  const auto viewer = Show<GuideQuestViewer>(R"(<Widget component="GuideQuestViewer" size="300 84">
      <Widget size="300 84"><With class="PositionTweener" id="tweenPos" to="150 0" duration="0.25" enabled="false"/>
      <Label id="desc"/><Button id="rewardBtn" size="72 60"><Node id="btnProgressbar"/></Button></Widget></Widget>)");
  viewer->father = hub;
  viewer->user = user;
  // Emptied so that the count of one and index 0 below can only mean the claim.
  offline->calls.Clear();
  viewer->ClaimReward();
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls[0].function, "ClaimGuideQuestReward");
  // The call stays open until finished here; its ErrNo is also the key of the text expected among
  // the hub's toasts.
  offline->calls[0].finish({.reply = {{"ErrNo", "QUEST_NOT_FINISHED"}}});
  Settle();
  // This layout starts active, unlike the folding test's, so a hidden node is a real change.
  EXPECT_FALSE(viewer->GetNode()->IsActive());
  EXPECT_TRUE(hub->toasts.Contains(ClientUtil::GetLocalStr("QUEST_NOT_FINISHED")));
}

}  // namespace
