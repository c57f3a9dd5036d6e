/*
 * Checks the look of an achievement's reward and which of a box's three items is shown. An item
 * takes the feat through Apply and the progress through UpdateInfo; a box takes the feat through
 * Apply and then the user and progress through UpdateUserInfo. The same item and box are used
 * again for one feat after another, so each look also has to undo the one before.
 */
#include "features/meta/quests/achievement_box.h"

#include "data/master/master_achievement.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"

namespace {

// Kept as a constant because the box below needs the same item three times.
constexpr const char* kItem = R"(<Widget component="AchievementItem" size="300 80">
    <Label id="title"/><Label id="desc"/><Label id="progress"/><Label id="rewardValue"/><Label id="cardTierText"/>
    <Label id="userTitleDesc"/><Sprite id="rewardType" size="40"/><Sprite id="cardImg" size="40"/>
    <Node id="userTitleRoot"/></Widget>)";

class AchievementBoxes : public ScreenTest {
 protected:
  // The goal is fixed at 10, which the progress values of both tests are measured against. The
  // title reward is a field of its own, so a feat can pay gold and name a title as well.
  static Ref<MasterAchievement> Feat(const std::string& rewardType, int64_t value, int titleReward = 0) {
    const auto feat = New<MasterAchievement>();
    feat->ID = 900;
    feat->Name = "ACHIEVEMENT_NAME";
    feat->ConditionType = "KillMonster";
    feat->RewardType = rewardType;
    feat->RewardValue = value;
    feat->Repeat = 10;
    feat->UserTitleReward = titleReward;
    return feat;
  }
};

// What a feat pays decides its reward's look: an amount with the reward's sprite, a skin by name, a title's medal or
// a card's picture with its tier; a title reward shows its name.
TEST_F(AchievementBoxes, AnItemShowsWhatTheFeatPays) {
  const auto item = Show<AchievementItem>(kItem);
  item->Apply(Feat("Cash", 50));
  EXPECT_EQ(item->rewardValue->GetText(), "50");
  EXPECT_EQ(item->rewardType->SpriteName(), "Cash");
  EXPECT_TRUE(item->rewardType->IsActive() && !item->cardImg->IsActive());
  EXPECT_FALSE(item->userTitleRoot->IsActive());
  // Cash has no card tier, so the text falls back to question marks.
  EXPECT_EQ(item->cardTierText->GetText(), "???");
  item->UpdateInfo(14);
  EXPECT_EQ(item->progress->GetText(), "10 / 10") << "no more than the goal";

  // For a card the value is its tier and not an amount, so 3 picks the tier's name and the amount
  // is hidden.
  item->Apply(Feat("RandomCard", 3));
  EXPECT_TRUE(item->cardImg->IsActive() && !item->rewardType->IsActive() && !item->rewardValue->IsActive());
  EXPECT_EQ(item->cardTierText->GetText(), ClientUtil::GetLocalStr("CARD_TIER_3"));
  // The 2 must not show up as an amount: a skin is shown by the word for it.
  item->Apply(Feat("UISkin", 2));
  EXPECT_EQ(item->rewardValue->GetText(), ClientUtil::GetLocalStr("LABEL_SKIN"));
  EXPECT_EQ(item->rewardType->SpriteName(), "uiskin");

  // Takes a title from the content, skipping empty rows and ids that are not positive, since the
  // medal and the name are read from a real row.
  const Ref<MasterUserTitle> title =
      MasterTable::Instance().MasterUserTitle.Find([](const Ref<MasterUserTitle>& one) { return one && one->ID > 0; });
  ASSERT_TRUE(title);
  item->Apply(Feat("UserTitle", title->ID, title->ID));
  EXPECT_TRUE(item->userTitleRoot->IsActive());
  EXPECT_EQ(item->userTitleDesc->GetText(), ClientUtil::GetLocalStr("LABEL_REWARD_USERTITLE", false, title->GetName()));
  EXPECT_EQ(item->rewardType->SpriteName(), title->TitleIcon.empty() ? "medal" : title->TitleIcon);
  item->Apply(Feat("Gold", 5, 99999));
  EXPECT_FALSE(item->userTitleRoot->IsActive()) << "a title that does not exist";
  EXPECT_EQ(item->userTitleDesc->GetText(), "");
}

// The three looks follow the progress and the claim: on the way alone, reached with the way still shown under it
// (the way shrinks away then), and taken alone.
TEST_F(AchievementBoxes, TheBoxShowsTheWayTheReachedFeatOrTheTakenOne) {
  const std::string item = kItem;
  const auto box =
      Show<AchievementBox>(R"(<Widget component="AchievementBox" size="300 80">
      <Node name="going">)" +
                           item + R"(<With class="ScaleTweener" id="HideOnGoing" from="1" to="0" duration="0.2"/></Node>
      <Node name="reached">)" +
                           item + R"(<With class="ScaleTweener" id="ShowOnAchieve" from="0" to="1" delay="0.3"/></Node>
      <Node name="taken">)" +
                           item + "</Node></Widget>");
  const auto items = box->GetNode()->GetAllInChildren<AchievementItem>(Search::WithInactive);
  ASSERT_EQ(items.Count(), 3);
  // The three items come from the same markup, so they are assigned by their order in the tree:
  // going, reached, taken. Inactive ones have to be included in the search, or the order would
  // shift.
  box->onGoingItem = items[0];
  box->onAchieveItem = items[1];
  box->onFinishItem = items[2];
  Settle();
  // Read from the delay of 0.3 that the markup gives ShowOnAchieve.
  EXPECT_FLOAT_EQ(box->oriDelay, 0.3f);
  const Ref<MasterAchievement> feat = Feat("Cash", 50);
  struct Case {
    int64_t progress;
    bool taken;
    bool going, reached, finished;
  };
  // With a goal of 10, a progress of 4 is on the way, 10 is reached but not claimed, and 12 is
  // claimed.
  for (const Case& one :
       {Case{4, false, true, false, false}, Case{10, false, true, true, false}, Case{12, true, false, false, true}}) {
    SCOPED_TRACE(one.progress);
    // Set before the update, because the box tells a taken feat from a reached one by this list.
    user->RewardedAchievement = one.taken ? List<int>{feat->ID} : List<int>{};
    box->Apply(feat);
    box->UpdateUserInfo(user, one.progress);
    EXPECT_EQ(box->onGoingItem->IsActive(), one.going);
    EXPECT_EQ(box->onAchieveItem->IsActive(), one.reached);
    EXPECT_EQ(box->onFinishItem->IsActive(), one.finished);
    // The shrinking follows the progress alone, so it is also enabled for the taken feat, whose
    // item on the way is hidden.
    EXPECT_EQ(box->HideOnGoing->IsEnabled(), one.progress >= feat->Repeat);
  }
  // The argument is added to the scene's delay: 0.3 + 0.1 = 0.4. Apply then puts the delay back,
  // and HideOnGoing gets the same 0.3 though its markup names none.
  box->SetTweenScaleDelay(0.1f);
  EXPECT_FLOAT_EQ(box->ShowOnAchieve->delay, 0.4f);
  box->Apply(feat);
  EXPECT_FLOAT_EQ(box->HideOnGoing->delay, 0.3f) << "a new achievement starts from the scene's delay";
}

}  // namespace
