#include "data/player/local_user_info.h"
#include "data/player/user_info.h"
#include "features/meta/events/event_quests.h"
#include "platform/scene/scene_object.h"
#include "ui/screen_fixture.h"

namespace {

// The quest's own count leaves with the claim; a refused claim puts it back even when the screen that asked has
// closed before the answer came, where it was lost with the screen.
TEST_F(ScreenTest, ARefusedQuestClaimKeepsTheCountedProgressWhenItsScreenHasGone) {
  Connect();
  constexpr int kNoSuchQuest = 987654;
  user->localInfo->QuestProgress.Add(New<LocalData>(kNoSuchQuest, 3));
  const auto father = Open<ScenePopupController>("DailyAttendance");
  // Calls go one at a time, so the claim waits behind a fetch, and the screen is gone at the end of this frame,
  // before the claim's answer can have come.
  user->CallCloudFunction("FetchUserInfo");
  Destroy(father);
  ClaimEventQuest(user, kNoSuchQuest, father, {});
  EXPECT_FALSE(user->localInfo->QuestProgress.Any([](const auto& one) { return one->Key == kNoSuchQuest; }));
  engine->StepFrames(1);
  ASSERT_FALSE(father);
  bool answered = false;  // calls go one at a time: this one is answered after the claim
  user->CallCloudFunction("FetchUserInfo", {}, [&](const CloudResult&) { answered = true; });
  WaitFor([&] { return answered; });
  ASSERT_TRUE(user->localInfo->QuestProgress.Any([](const auto& one) { return one->Key == kNoSuchQuest; }));
  EXPECT_EQ(user->localInfo->QuestProgress.Last()->Value, 3);
}

}  // namespace
