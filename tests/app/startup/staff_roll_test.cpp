#include "app/startup/settings/staff_roll.h"

#include "core/services/sound_manager.h"
#include "platform/widgets/scroll_view.h"
#include "ui/screen_fixture.h"

namespace {

using StaffRollScreen = ScreenTest;

// The credits roll up by themselves to the title's tune until their end is in view, and stand there; the tune that
// played before comes back as they close.
TEST_F(StaffRollScreen, TheCreditsRollUpToTheirEndAndGiveTheMusicBack) {
  SoundManager::Instance()->PlayMusic("BGM_MAIN_LOBBY", true);
  const Handle<ScenePopupController> credits = Open("Credit");
  ASSERT_TRUE(credits);
  const Handle<StaffRoll> roll = credits->GetInChildren<StaffRoll>();
  ASSERT_TRUE(roll && roll->scroll);
  EXPECT_EQ(SoundManager::Instance()->GetCurMusicClipName(), "BGM_TITLE");
  EXPECT_FALSE(roll->scroll->draggable) << "the roll goes at its own pace";

  const float start = roll->scroll->Scroll().y;
  engine->StepFor(2);
  EXPECT_NEAR(start - roll->scroll->Scroll().y, 2 * roll->f, roll->f * 0.1f);
  engine->StepFor(60);
  EXPECT_NEAR(roll->scroll->ScrollFraction().y, 1, 1e-3f) << "its end is in view";
  const Vec2 end = roll->scroll->Scroll();
  engine->StepFor(2);
  EXPECT_EQ(roll->scroll->Scroll(), end) << "and there it stands";
  Shot("credits-end");

  credits->Close();
  Settle();
  EXPECT_EQ(SoundManager::Instance()->GetCurMusicClipName(), "BGM_MAIN_LOBBY");
}

}  // namespace
