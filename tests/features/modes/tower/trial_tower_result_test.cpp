#include "features/modes/tower/trial_tower_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "core/services/sound_manager.h"
#include "data/player/user_info.h"
#include "platform/audio/audio_source.h"
#include "ui/framework/counters/count.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

using TrialTowerResultScreen = ScreenTest;

// The total score rolls up to the climb's score to the sound of its counter.
TEST_F(TrialTowerResultScreen, TheTotalScoreRollsWithItsSound) {
  const Handle<TrialTowerResult> screen = Open<TrialTowerResult>("TrialTowerResult");
  ASSERT_TRUE(screen->pointUpSound);
  screen->master = New<GameMaster>();
  screen->master->battleStatus = New<BattleSnapShot>();
  screen->userInfo = user;
  screen->clonedUser = New<UserInfo>();
  screen->score->SetGauge(0, std::numeric_limits<double>::max(), true);
  screen->userNameExpBar->Init(user, screen);
  screen->StartRoutine(screen->ShowResultAll(
      ParseJson(R"({"Score": 4200, "OldScore": 100, "StageScore": 4500, "TurnScore": 300, "ScoreRatio": 1,
                    "RewardInfos": [], "Rewards": [], "NewTrialTowerRecord": {"HighestScore": 4200}, "NewRank": 3})")
          .AsMap(),
      user));
  const Handle<AudioSource> loop = SoundManager::Instance()->Audio;
  bool heard = false;
  screen->btns->SetActive(false);
  for (int step = 0; step < 200 && !screen->btns->IsActive(); ++step) {
    engine->StepFor(0.05f);
    if (screen->score->GetNode()->IsActive()) {
      heard = heard || (loop->clip == screen->pointUpSound && loop->IsPlaying());
    }
  }
  EXPECT_TRUE(heard) << "the roll is heard";
  EXPECT_TRUE(screen->btns->IsActive());
  EXPECT_EQ(screen->score->getTargetValue(), 4200);
}

}  // namespace
