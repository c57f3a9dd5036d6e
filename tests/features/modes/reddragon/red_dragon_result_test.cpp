/*
 * Runs the reward routine of the red dragon's result screen on a hand-built battle state and
 * checks what it adds, reports and finally shows. No battle is played, so each test gives the
 * opened screen its master, snapshot and cloned user, and turns battleResultShowing off, before it
 * starts ShowReward. The engine is then stepped by fixed spans of time, and the rows, the hub's
 * heard lines, the pop-ups and the buttons are read between the steps.
 */
#include "features/modes/reddragon/red_dragon_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_drop.h"
#include "core/record_copy.h"
#include "data/master/general_reward.h"
#include "data/player/reward_data.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/results/reward_bar.h"

namespace {

class RedDragonResultScreen : public ScreenTest {};

// What the server paid comes first; then each kind of quest item the battle took gets a row, and the diary hears of
// it, after the rows that the reply brought.
TEST_F(RedDragonResultScreen, TheQuestItemsTakenAreShownAfterThePaidRewardsAndCounted) {
  const Handle<RedDragonResult> screen = Open<RedDragonResult>("RedDragonResult");
  screen->master = New<GameMaster>();
  const Ref<BattleSnapShot> state = New<BattleSnapShot>();
  screen->master->battleStatus = state;
  // Only drops flagged as quest items count, and equal ones are merged: the two RandomCard drops
  // of value 2 become one row with a count of 2, CardPiece makes another, and the unflagged Gold
  // 40 gives none.
  for (const auto& [type, value, quest] :
       {std::tuple{"RandomCard", 2, true}, {"RandomCard", 2, true}, {"Gold", 40, false}, {"CardPiece", 1, true}}) {
    state->takenItems.Add(New<DroppedItem>(state, New<GeneralReward>(type, value, 7), quest));
  }
  // Copied before the reply is applied to user, so the clone keeps the state from before the
  // payment.
  screen->clonedUser = Util::DeepCopy(user);
  screen->battleResultShowing = false;
  const auto paid = New<RewardData>();
  paid->Apply(ParseJson(R"({"Rewards": [{"Gold": 300}]})").AsMap(), user);
  screen->StartRoutine(screen->ShowReward(paid, user, 1));
  engine->StepFor(6);

  const auto rows = screen->rewardGrid->GetNode()->GetAllInChildren<RewardBar>();
  EXPECT_EQ(rows.Count(), 3) << "the gold paid, two cards of one kind, and a piece";
  const List<std::string> counted =
      hub->heard.Where([](const std::string& line) { return line.starts_with("AddQuestCount"); });
  EXPECT_EQ(counted, (List<std::string>{"AddQuestCount RedDragonResult TakeQuestItem RandomCard2 2",
                                        "AddQuestCount RedDragonResult TakeQuestItem CardPiece 1"}));
  EXPECT_TRUE(screen->btns->IsActive());
}

// A risen level opens its pop-up; the buttons show only once it and whatever else stands over the screen have closed.
TEST_F(RedDragonResultScreen, TheButtonsWaitForEveryPopUpOverTheScreen) {
  const Handle<RedDragonResult> screen = Open<RedDragonResult>("RedDragonResult");
  screen->master = New<GameMaster>();
  screen->master->battleStatus = New<BattleSnapShot>();
  user->Level = 2;
  // The risen level is the difference between the two: the copy is taken at level 2 and then set
  // back to 1, while user stays at 2.
  screen->clonedUser = Util::DeepCopy(user);
  screen->clonedUser->Level = 1;
  screen->battleResultShowing = false;
  // Turned off by hand, so that buttons seen later were shown by the routine.
  screen->btns->SetActive(false);
  ClientUtil::ShowPopupBox("A word over the result", screen);
  engine->StepFor(0.5f);
  ASSERT_EQ(screen->GetPopups().Count(), 1);
  const Handle<ScenePopupController> box = screen->GetPopups()[0].As<ScenePopupController>();
  ASSERT_TRUE(box);
  screen->StartRoutine(screen->ShowReward(New<RewardData>(), user, 1));
  engine->StepFor(3);
  ASSERT_EQ(screen->GetPopups().Count(), 2) << "the level-up pop-up over the screen";
  // Walks over a copy, as closing a pop-up may change the list the screen holds.
  for (const Handle<IPopup>& popup : List(screen->GetPopups())) {
    if (popup->GetName() == "UserLevelUpPopup") popup.As<ScenePopupController>()->Close();
  }
  engine->StepFor(1);
  EXPECT_FALSE(screen->btns->IsActive()) << "the box still stands over the screen";
  box->Close();
  engine->StepFor(1);
  EXPECT_TRUE(screen->btns->IsActive());
}

}  // namespace
