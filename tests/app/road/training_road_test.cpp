#include "app/road/mode_road.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/scene/game_view.h"
#include "core/local_text.h"
#include "data/player/user_info.h"
#include "features/modes/outpost/outpost_menu.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/modes/story/training_ready.h"
#include "features/modes/story/training_result.h"
#include "features/modes/story/training_soldier_animation.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"

namespace {

constexpr int kLesson = 0;  // the second chapter's first lesson, after its first dungeon

bool ReadyIsUp() { return Scenes::Find<TrainingDungeonReady>() && Scenes::Find<TrainingDungeonReady>()->IsActive(); }

bool RecruitsShown() {
  const Handle<TrainingDungeonResult> result = Scenes::Find<TrainingDungeonResult>();
  const Handle<TrainingSoldierAnimation> drill =
      result ? result->GetNode()->GetInChildren<TrainingSoldierAnimation>(Search::WithInactive) : nullptr;
  return drill && drill->IsActiveInScene();
}

using TrainingRoad = ModeRoad;

TEST_F(TrainingRoad, ALessonIsLostRetriedCutOffResumedAndWonForItsFirstClearOnce) {
  StartPastTheCampaign(7);
  OpenChapter(2);
  Shot("training-chapter");
  Tap("TrainingDungeonToken0/btn");
  driver->WaitUntil(ReadyIsUp, "the lesson's entry");
  driver->Wait(0.5f);
  Shot("training-entry");

  // Lost: the goals stay open and the result offers a retry; the server has closed the battle and paid nothing.
  const int gold = Player()->Gold;
  Tap("start");
  // The lesson's tip comes once the player may play, and leaves the board to them.
  driver->WaitUntil([] { return LessonShows("TrainingDungeon0") && Battle() && Battle()->master; }, "the lesson's tip");
  driver->WaitUntil(
      [] {
        const Handle<Label> tip = TutorialSystem::Instance->text;
        return tip->IsActiveInScene() && tip->GetText() == ClientUtil::GetLocalStr("TUTORIAL_TRAINING_PAIR");
      },
      "the pair's tip");
  driver->Wait(1);
  Shot("training-tip");
  PlayBattle(DiscardBot);
  driver->WaitUntil([] { return bool(Scenes::Find<TrainingDungeonResult>()); }, "the result");
  driver->WaitFor("btnRetry");
  Shot("training-defeat");
  EXPECT_FALSE(driver->IsVisible("btnNext"));
  EXPECT_FALSE(RecruitsShown()) << "the recruits cheer wins only";
  EXPECT_EQ(Player()->LastBattleSeed, "");
  EXPECT_EQ(Player()->GetModClearRecord("TrainingDungeon", kLesson), -1);
  EXPECT_EQ(Player()->Gold, gold);
  Tap("btnRetry");
  driver->WaitUntil([] { return ReadyIsUp() && !Battle(); }, "the lesson's entry again");

  // Cut off in the middle, and taken up again after the restart.
  Tap("start");
  PlayBattle(BestCombinationBot, 1);
  ASSERT_FALSE(Battle()->master->battleStatus->IsOver);
  RestartAndResume();
  // Taken up over the chapter that the lessons' token opens, with no entry screen of the lesson.
  EXPECT_TRUE(Battle()->father.Is<OutpostMenu>()) << "the battle stands over the lessons' chapter";
  EXPECT_FALSE(Scenes::Find<TrainingDungeonReady>(Search::WithInactive));
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->master->battleStatus->Clear);
  driver->WaitUntil([] { return bool(Scenes::Find<TrainingDungeonResult>()); }, "the result");
  driver->WaitFor("RewardPopup/button");
  Shot("training-rewards");
  EXPECT_TRUE(RecruitsShown()) << "they come with the victory";
  ReadOn([&] { return driver->IsVisible("btnNext"); });
  driver->Wait(3);  // the recruits have marched in and cheer
  EXPECT_TRUE(RecruitsShown());
  Shot("training-result");
  EXPECT_FALSE(driver->IsVisible("btnRetry"));
  EXPECT_EQ(Player()->Gold, gold + 500);
  EXPECT_GE(Player()->GetModClearRecord("TrainingDungeon", kLesson), 0);

  // Next lights the road on. No entry was opened in the chapter since the restart, so the way on opens none: the
  // chapter stands with the lesson cleared, and a second win pays nothing.
  Tap("btnNext");
  driver->WaitUntil([] { return !Battle(); }, "the chapter");
  driver->WaitFor("TrainingDungeonToken0/btn");
  driver->Wait(3);  // past the mark and the road
  EXPECT_FALSE(Scenes::Find<OutpostReady>()) << "nothing was entered from the chapter";
  Shot("training-chapter-after-resume");
  EXPECT_TRUE(driver->IsVisible("TrainingDungeonToken0/cleared"));
  Tap("TrainingDungeonToken0/btn");
  driver->WaitUntil(ReadyIsUp, "the lesson's entry");
  Shot("training-entry-cleared");
  Tap("start");
  PlayBattle(BestCombinationBot);
  driver->WaitUntil([] { return bool(Scenes::Find<TrainingDungeonResult>()); }, "the result");
  driver->WaitFor("btnMenu");
  EXPECT_FALSE(driver->IsVisible("btnNext"));
  EXPECT_FALSE(driver->IsVisible("RewardPopup/button"));
  EXPECT_EQ(Player()->Gold, gold + 500);
  Tap("btnMenu");
  driver->WaitUntil([] { return !Battle(); }, "the map");
  ExpectNoNotYet("the lesson");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace
