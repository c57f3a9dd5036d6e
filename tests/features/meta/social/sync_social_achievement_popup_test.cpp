/*
 * Checks the pop-up that sends a player's claimed feats to the platform's achievement list, first
 * its choice of what to send and then the timed sending itself.
 */
#include "features/meta/social/sync_social_achievement_popup.h"

#include "data/player/user_info.h"
#include "features/meta/social/social_achieve_helper.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"

namespace {

TEST_F(ScreenTest, TheFeatListIsSentTheClaimedFeatsOnceEachInTableOrder) {
  // The repeated 7 goes out once, 2 is left out because feat_2 is in the second list, and 0 comes
  // before 7 whatever the order of the claims.
  EXPECT_EQ(SyncSocialAchievementPopup::ToSend({7, 0, 2, 7}, {"feat_2"}), (List<std::string>{"feat_0", "feat_7"}));
  EXPECT_EQ(SyncSocialAchievementPopup::ToSend({}, {}), List<std::string>());

  // Claimed as 3 then 0, yet feat_0 must be the first one sent.
  user->RewardedAchievement = {3, 0};
  const auto sync =
      Open<SyncSocialAchievementPopup>("SyncSocialAchievementPopup", [&](auto screen) { screen->Init(user); });
  EXPECT_EQ(SocialAchieveHelper::RecordedProgress("feat_0"), 100) << "the first at once";
  EXPECT_EQ(SocialAchieveHelper::RecordedProgress("feat_3"), -1) << "the next half a second later";
  Shot("sync-feats");
  // Long enough for the second feat, due after half a second, and for the completion message.
  engine->StepFor(1.2f);
  EXPECT_EQ(SocialAchieveHelper::RecordedProgress("feat_3"), 100);
  EXPECT_EQ(sync->progressText->GetText(), "2 / 2");
  const Handle<OkPopupBox> done = Top<OkPopupBox>();
  ASSERT_TRUE(done) << "the completion message";
  done->OnOkay();
  Settle();
  EXPECT_FALSE(sync) << "its OK closes the sync as well";
}

TEST_F(ScreenTest, APlayerWithoutClaimedFeatsIsToldAtOnceThatAllIsSent) {
  user->RewardedAchievement.Clear();
  Open<SyncSocialAchievementPopup>("SyncSocialAchievementPopup", [&](auto screen) { screen->Init(user); });
  ASSERT_TRUE(Top<OkPopupBox>());
  EXPECT_EQ(SocialAchieveHelper::RecordedProgress("feat_0"), -1);
}

}  // namespace
