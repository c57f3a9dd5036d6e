/*
 * Plays the tower result screen from hand-written server replies and steps the engine through
 * ShowResultAll until the buttons come on, which the tests take as the end of the show. Each test
 * first hands the screen a game master with a new battle snapshot, the player, and a second
 * UserInfo that stands for the player before the climb. The reply then decides what appears: the
 * score roll, the row of grade rewards or the rank rows. The waiting loops are bounded, so a show
 * that does not finish fails a check instead of hanging.
 */
#include "features/modes/tower/trial_tower_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "core/services/sound_manager.h"
#include "data/master/master_table.h"
#include "data/master/master_trial_tower.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/modes/tower/trial_tower_ranks.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/scroll_view.h"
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
  // Both reward lists are empty, so no grade reward opens in this run. The score figures agree
  // with each other: 4500 less 300, times a ratio of 1, is the 4200 checked at the end.
  screen->StartRoutine(screen->ShowResultAll(
      ParseJson(R"({"Score": 4200, "OldScore": 100, "StageScore": 4500, "TurnScore": 300, "ScoreRatio": 1,
                    "RewardInfos": [], "Rewards": [], "NewTrialTowerRecord": {"HighestScore": 4200}, "NewRank": 3})")
          .AsMap(),
      user));
  const Handle<AudioSource> loop = SoundManager::Instance()->Audio;
  bool heard = false;
  // The loop below stops as soon as the buttons are active, so they must be off before it begins,
  // or it would end without a single step.
  screen->btns->SetActive(false);
  // At most 200 steps of 0.05 seconds, which is 10 seconds of engine time.
  for (int step = 0; step < 200 && !screen->btns->IsActive(); ++step) {
    engine->StepFor(0.05f);
    if (screen->score->GetNode()->IsActive()) {
      // One matching sample is enough and is kept, since the sound may be over when the loop ends.
      // The clip is compared as well, because a different clip playing on the same source would
      // prove nothing.
      heard = heard || (loop->clip == screen->pointUpSound && loop->IsPlaying());
    }
  }
  EXPECT_TRUE(heard) << "the roll is heard";
  EXPECT_TRUE(screen->btns->IsActive());
  EXPECT_EQ(screen->score->getTargetValue(), 4200);
}

// A few grade rewards stand in the middle of their row; more than fit start at its left, and the row follows them as
// they open, out of the player's hands until the last has opened.
TEST_F(TrialTowerResultScreen, FewGradeRewardsStandInTheMiddleAndManyAreFollowedAsTheyOpen) {
  for (const int count : {2, 7}) {
    SCOPED_TRACE(count);
    const Handle<TrialTowerResult> screen = Open<TrialTowerResult>("TrialTowerResult");
    screen->master = New<GameMaster>();
    screen->master->battleStatus = New<BattleSnapShot>();
    screen->userInfo = user;
    screen->clonedUser = New<UserInfo>();
    screen->userNameExpBar->Init(user, screen);
    for (const auto& rank : {screen->myRank, screen->myOldRank}) rank->GetNode()->SetActive(false);
    List<Value> earned;
    List<Value> real;
    for (int i = 0; i < count; ++i) {
      // The two lists grow together, so entry i of the earned grades and entry i of the rewards
      // given describe the same thing.
      earned.Add(ParseJson(R"({"MinTrialGrade": 1, "RewardIcon": "Gold", "Reward": {"RewardType": "Gold",
                               "RewardValue": 3000}})"));
      real.Add(ParseJson(R"({"RewardType": "Gold", "RewardValue": 3000})"));
    }
    Dict reply = ParseJson(R"({"Score": 900, "OldScore": 100, "NewTrialTowerRecord": {}, "NewRank": 3})").AsMap();
    reply.Set("RewardInfos", earned);
    reply.Set("Rewards", real);
    screen->btns->SetActive(false);
    screen->StartRoutine(screen->ShowResultAll(reply, user));
    bool heldStill = false;
    for (int step = 0; step < 300 && !screen->btns->IsActive(); ++step) {
      engine->StepFor(0.05f);
      // Sampled at each step and kept, because the row can be dragged again by the time the
      // buttons show and a look at the end would miss the hold.
      heldStill = heldStill || !screen->scrollView->draggable;
    }
    ASSERT_TRUE(screen->btns->IsActive());
    const bool wide = count == 7;
    EXPECT_EQ(screen->scrollView->contentPivot, wide ? Pivot::Left : Pivot::Center);
    // Checked both ways: seven rewards must lock the row at some step, and two must not lock it at
    // any sampled step.
    EXPECT_EQ(heldStill, wide);
    EXPECT_TRUE(screen->scrollView->draggable) << "the player's again once all have opened";
    // The wide row starts at its left, so a fraction above 0.9 means that it was carried along
    // nearly its whole length.
    if (wide) EXPECT_GT(screen->scrollView->ScrollFraction().x, 0.9f) << "the last one in view";
    Shot(Format("tower-grade-rewards-{0}", count));
    screen->Close();
    Settle();
  }
}

// A climb that earned no grade reward shows the player's rank row; when the player's record of this season changed, the
// previous row shows first and rises out of the way of the new one, and a record of another season shows no old row.
TEST_F(TrialTowerResultScreen, AChangedRecordOfTheSeasonShowsThePreviousRankRowAboveTheNewOne) {
  const Ref<MasterTrialTower> season = MasterTable::Instance().MasterTrialTower[0];
  // The first pass gives the old record this season's ID and the second the next number, so the
  // two passes differ only in whether the seasons match.
  for (const int previousSeason : {season->ID, season->ID + 1}) {
    SCOPED_TRACE(previousSeason);
    const Handle<TrialTowerResult> screen = Open<TrialTowerResult>("TrialTowerResult");
    screen->master = New<GameMaster>();
    screen->master->battleStatus = New<BattleSnapShot>();
    screen->info = season;
    screen->userInfo = user;
    screen->clonedUser = New<UserInfo>();
    const auto previous = New<TrialTowerRankRecord>();
    previous->Season = previousSeason;
    previous->HighestScore = 800;
    previous->Rank = 12;
    previous->Nickname = "Ossian";
    // The old rank of 12 stands only on the clone, while the live user gets a blank record below.
    // The previous row therefore has to be filled from the clone.
    screen->clonedUser->LastTrialTowerSeasonRecord = previous;
    user->LastTrialTowerSeasonRecord = New<TrialTowerRankRecord>();
    screen->userNameExpBar->Init(user, screen);
    // Hidden by hand first, so a row found active at the end was shown by the routine.
    for (const auto& rank : {screen->myRank, screen->myOldRank}) rank->GetNode()->SetActive(false);
    Dict reply = ParseJson(R"({"Score": 1600, "OldScore": 800, "RewardInfos": [], "Rewards": [], "NewRank": 4,
                               "NewTrialTowerRecord": {"HighestScore": 1600, "Rank": 4, "Nickname": "Ossian"}})")
                     .AsMap();
    // The season's ID comes from the master table, so it cannot stand in the JSON text and is
    // written into the parsed record afterwards.
    reply["NewTrialTowerRecord"].AsMap().Set("Season", season->ID);
    screen->btns->SetActive(false);
    screen->StartRoutine(screen->ShowResultAll(reply, user));
    for (int step = 0; step < 200 && !screen->btns->IsActive(); ++step) engine->StepFor(0.05f);
    ASSERT_TRUE(screen->btns->IsActive());
    const bool changed = previousSeason == season->ID;
    EXPECT_EQ(screen->myOldRank->GetNode()->IsActive(), changed);
    EXPECT_TRUE(screen->myRank->GetNode()->IsActive());
    // Read from the tween's own target, so a changed layout does not break the test. It must be
    // above zero, or the position checks below could not tell a moved row from one that stayed.
    const float rise = screen->oldRankMove->to.y;
    ASSERT_GT(rise, 0);
    // With a changed record the new row ends one rise below the middle and the old one a rise
    // above it, so a rise of 40 would leave them 80 apart. Without an old row the new one stays at
    // 0.
    EXPECT_EQ(screen->myRank->GetNode()->LocalPosition().y, changed ? -rise : 0);
    if (changed) EXPECT_EQ(screen->myOldRank->GetNode()->LocalPosition().y, rise) << "risen once the new row shows";
    if (changed) Shot("tower-rank-change");
    screen->Close();
    Settle();
  }
}

}  // namespace
