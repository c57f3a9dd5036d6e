/*
 * Replays a recorded battle under the replay controls and checks that it ends as the battle did.
 * The fixture plays a battle with no screen, keeps its user actions and hands them, with a second
 * master made from the same origin, to the controller. Play runs the actions on the clock, Next
 * and Prev move one at a time, and currentActionIndex holds the place. States are compared by
 * digest, with After as the reference for a point on the way.
 */
#include "battle/view/widgets/replay_controller.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "core/services/game_settings.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "dev/bots.h"
#include "dev/campaign_trial.h"
#include "platform/device/preferences.h"
#include "platform/scene/clock.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// A campaign battle played headless for a few moves, and then watched on the battle screen under the controls, as
// the game's replay sets it up.
class ReplayControllerTest : public ScreenTest {
 protected:
  explicit ReplayControllerTest(float storedSpeed = 1) {
    // Both speeds must be in place before the controller opens: it starts at the stored one and
    // gives GameSpeed back when it closes.
    Preferences::SetFloat("REPLAY_SPEED", storedSpeed);
    GameSettings::GameSpeed = 1.3f;  // the player's own battle speed, which the replay borrows
    played = StartDungeon(MakeNewPlayer(), *MasterTable::Instance().MasterOutpostDungeon[7], 5);
    played->Action(New<UserAction>("GameStart"));
    for (int i = 0; i < 5; ++i) {
      // The bot may find no move, and then that round plays nothing.
      if (const Ref<UserAction> move = BestCombinationBot(*played->battleStatus)) played->Action(move);
    }
    recorded = played->battleStatus->userActions;
    battle = New<GameMaster>(played->battleOrigin);
    battle->Replaying = true;
    view = Open<GameView>("Battle2", [&](Handle<GameView> screen) { screen->Init(battle, true, false, false, false); });
    replay = Open<ReplayController>("ReplayController", [&](Handle<ReplayController> screen) {
      screen->Init(recorded, played->battleOrigin, battle, view);
    });
    TakeNotYetRequests();  // the parts of the battle screen that others build
  }
  ~ReplayControllerTest() override {
    // The clock's scale and GameSpeed are static and would carry over into the next test.
    FrameClock::SetScale(1);
    GameSettings::GameSpeed = 1;
  }

  // The state that the first `count` recorded actions make, with no screen.
  uint64_t After(int count) const {
    // Builds the battle anew on each call, so the digest does not depend on how the controller
    // stepped forwards or back.
    const auto headless = New<GameMaster>(played->battleOrigin);
    headless->Replaying = true;
    headless->HandleActions(recorded.GetRange(0, count));
    return headless->battleStatus->Digest();
  }
  // Steps until the index reaches the end, at most 4000 times so that a stuck replay fails instead
  // of hanging, and then 5 seconds more for the last action to play out.
  void PlayToTheEnd() {
    for (int step = 0; step < 4000 && replay->currentActionIndex < recorded.Count(); ++step) {
      engine->StepFor(FrameClock::kFixedStep);
    }
    engine->StepFor(5);
  }

  Ref<GameMaster> played;
  List<Ref<UserAction>> recorded;
  Ref<GameMaster> battle;  // the replay's
  Handle<GameView> view;
  Handle<ReplayController> replay;
};

TEST_F(ReplayControllerTest, PlaysTheRecordedBattleToTheSameEnd) {
  ASSERT_GE(recorded.Count(), 4);
  EXPECT_TRUE(replay->playing);
  EXPECT_TRUE(replay->pauseBtn->IsActive());
  EXPECT_FALSE(replay->playBtn->IsActive());
  EXPECT_FALSE(view->quitBtn->Parent()->IsActive()) << "the replay's own quit stands in for the battle's";
  EXPECT_EQ(replay->title->GetText(), Format("{0}'s battle", played->battleOrigin->User->Nickname));
  PlayToTheEnd();
  EXPECT_EQ(replay->currentActionIndex, recorded.Count());
  EXPECT_EQ(battle->battleStatus->Digest(), played->battleStatus->Digest());
  EXPECT_EQ(replay->Cursor->GetText(), "100%");
  EXPECT_EQ(replay->Cursor2->GetText(), "100%");
  EXPECT_EQ(battle->battleStatus->userActions.Count(), recorded.Count()) << "nothing is played twice";
  EXPECT_TRUE(services.events.Where([](const std::string& event) { return event == "save battle"; }).Empty())
      << "a replay is no battle in progress";
}

TEST_F(ReplayControllerTest, StepsEitherWayFromTheStartWithoutLosingItsPlace) {
  replay->Pause();
  engine->StepFor(3);
  EXPECT_EQ(replay->currentActionIndex, 0) << "paused before the first action";
  replay->Prev();
  EXPECT_EQ(replay->currentActionIndex, 0);

  for (int i = 1; i <= 3; ++i) replay->Next();
  EXPECT_EQ(replay->currentActionIndex, 3);
  EXPECT_EQ(battle->battleStatus->Digest(), After(3));
  replay->Prev();
  EXPECT_EQ(replay->currentActionIndex, 2);
  EXPECT_EQ(battle->battleStatus->Digest(), After(2)) << "rebuilt from the start";
  replay->Prev();
  EXPECT_EQ(replay->currentActionIndex, 1);
  // Prev goes no lower than 1 once an action has been played; 0 is the place before the first.
  replay->Prev();
  EXPECT_EQ(replay->currentActionIndex, 1) << "the first action is never taken back";

  replay->Play();
  engine->StepFor(0.2f);
  replay->Stop();
  // How far playback gets in 0.2 s is left open; what counts is that the index no longer moves
  // after Stop.
  const int stoppedAt = replay->currentActionIndex;
  engine->StepFor(3);
  EXPECT_EQ(replay->currentActionIndex, stoppedAt);
  EXPECT_FALSE(replay->playing);
  EXPECT_EQ(replay->playStatus->GetText(), "Paused");
  replay->Play();
  PlayToTheEnd();
  EXPECT_EQ(battle->battleStatus->Digest(), played->battleStatus->Digest()) << "played on from where it stopped";
  replay->Next();
  EXPECT_EQ(replay->currentActionIndex, recorded.Count()) << "nothing after the last";
}

TEST_F(ReplayControllerTest, TheProgressRunsFromNoneToAllAndStaysWithin) {
  // The expected values follow (index - 1) / (count - 1), held between 0 and 1: index 2 of 3 gives
  // 1 / 2. With one action that divisor is 0, so index 0 must give 0 and index 1 must give 1.
  const auto progressAt = [&](int index, int count) {
    replay->actions = recorded.GetRange(0, count);
    replay->currentActionIndex = index;
    return replay->Progress();
  };
  replay->Pause();
  const int count = recorded.Count();
  EXPECT_EQ(progressAt(0, count), 0) << "not below nothing before the first action";
  EXPECT_EQ(progressAt(1, count), 0);
  EXPECT_EQ(progressAt(count, count), 1);
  EXPECT_FLOAT_EQ(progressAt(2, 3), 0.5f);
  EXPECT_EQ(progressAt(0, 1), 0) << "one action: no division by zero";
  EXPECT_EQ(progressAt(1, 1), 1);
  EXPECT_EQ(progressAt(0, 0), 0);
}

TEST_F(ReplayControllerTest, ThreeSpeedsGoRoundAndAreKept) {
  EXPECT_EQ(replay->speedLabel->GetText(), "x1");
  EXPECT_EQ(FrameClock::Scale(), 1);
  // The labels number the steps and are not factors: x2 runs the clock at 1.15 and x3 at 1.3, and
  // one step more goes back to 1.
  replay->SpeedUp();
  EXPECT_EQ(replay->speedLabel->GetText(), "x2");
  EXPECT_FLOAT_EQ(Preferences::GetFloat("REPLAY_SPEED"), 1.15f);
  EXPECT_FLOAT_EQ(FrameClock::Scale(), 1.15f);
  replay->SpeedUp();
  EXPECT_EQ(replay->speedLabel->GetText(), "x3");
  replay->SpeedUp();
  EXPECT_EQ(replay->speedLabel->GetText(), "x1");
  EXPECT_EQ(replay->replaySpeed, 1);
  for (const auto& [speed, label] : {std::pair{1.0f, "x1"}, {1.15f, "x2"}, {1.3f, "x3"}}) {
    EXPECT_EQ(ReplayController::SpeedLabel(speed), label) << speed;
  }
  replay->Close();
  // The replay's own speed is 1 by now, so 1.3 is the value that the constructor set.
  EXPECT_EQ(GameSettings::GameSpeed, 1.3f) << "the battle speed comes back";
  EXPECT_FALSE(replay->CanClose());
}

class StoredReplaySpeed : public ReplayControllerTest {
 protected:
  // The speed goes through the base constructor because it has to be stored before the controller
  // opens.
  StoredReplaySpeed() : ReplayControllerTest(1.3f) {}
};

TEST_F(StoredReplaySpeed, IsTheOneAReplayStartsAt) {
  EXPECT_EQ(replay->speedLabel->GetText(), "x3");
  EXPECT_FLOAT_EQ(FrameClock::Scale(), 1.3f);
  replay->SpeedUp();
  EXPECT_EQ(replay->replaySpeed, 1);
}

TEST_F(ReplayControllerTest, ThePanelSlidesDownByItsHandleAndBack) {
  replay->OpenClose(false);
  engine->StepFor(0.3f);
  EXPECT_FLOAT_EQ(replay->panel->LocalPosition().y, ReplayController::kHiddenY);
  EXPECT_TRUE(replay->upImg->IsActive());
  EXPECT_FALSE(replay->downImg->IsActive());
  replay->Toggle();
  engine->StepFor(0.3f);
  EXPECT_EQ(replay->panel->LocalPosition().y, 0);
  EXPECT_TRUE(replay->bOpen);

  // A drag follows the finger within its range, and its end opens or closes the rest of the way.
  const Handle<ReplayControllerHandleTip> handle = replay->GetInChildren<ReplayControllerHandleTip>();
  for (const auto& [drag, open] : {std::pair{-30.0f, true}, {-40.0f, false}, {-500.0f, false}}) {
    // Each drag starts from the open panel at 0. Let go at -30 it opens again and at -40 it
    // closes, so the limit lies between the two; -500 may not pull it past kHiddenY.
    replay->OpenClose(true);
    engine->StepFor(0.3f);
    handle->OnDrag({0, drag});
    EXPECT_GE(replay->panel->LocalPosition().y, ReplayController::kHiddenY);
    handle->OnDragEnd();
    engine->StepFor(0.3f);
    EXPECT_EQ(replay->bOpen, open) << drag;
  }
}

}  // namespace
