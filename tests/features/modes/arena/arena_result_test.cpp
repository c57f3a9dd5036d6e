#include "features/modes/arena/arena_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/stage_info.h"
#include "battle/rules/monsters/monster_drop.h"
#include "battle/view/results/reward_popup.h"
#include "data/master/general_reward.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

class ArenaResultScreen : public ScreenTest {
 protected:
  // The result as a reply presents it, for a run that took `taken`, without the battle that would send the end call.
  Handle<ArenaResult> Present(const std::string& replyJson, const List<Ref<DroppedItem>>& taken = {}) {
    const Handle<ArenaResult> screen = Open<ArenaResult>("ArenaResult");
    screen->master = New<GameMaster>();
    screen->master->battleStatus = state;
    state->DungeonInfo->Stages = {New<StageInfo>(), New<StageInfo>()};  // a run of two stages, in its first
    state->DungeonInfo->currentStage = 0;
    state->takenItems = taken;
    screen->user = user;
    screen->userNameExpBar->Init(user, screen);
    screen->StartRoutine(screen->OnBattleEndComplete(ParseJson(replyJson).AsMap()));
    return screen;
  }
  List<std::string> Heard(std::string_view prefix) const {
    return hub->heard.Where([&](const std::string& line) { return line.starts_with(prefix); });
  }
  Ref<BattleSnapShot> state = New<BattleSnapShot>();
};

// The quest items of the run are counted once the rewards are shown, and the player's news goes up last.
TEST_F(ArenaResultScreen, TheRunsQuestItemsAreCountedAndThePlayerRefreshedAtTheEnd) {
  const auto quest = [&](const char* type, int value) {
    return New<DroppedItem>(state, New<GeneralReward>(type, value, 3), true);
  };
  const Handle<ArenaResult> screen = Present(R"({"Win": false, "Rewards": [], "DroppedRewards": []})",
                                             {quest("RandomCard", 4), quest("RandomCard", 4), quest("Gold", 9)});
  engine->StepFor(8);
  EXPECT_EQ(Heard("AddQuestCount"), (List<std::string>{"AddQuestCount ArenaResult TakeQuestItem RandomCard4 2",
                                                       "AddQuestCount ArenaResult TakeQuestItem Gold 9"}));
  ASSERT_TRUE(screen->btnGoMenu->IsActive());
  const int updated = hub->heard.IndexOf("NewUserInfoReceived ArenaResult");
  ASSERT_NE(updated, -1);
  int lastFastForward = -1;
  for (int i = 0; i < hub->heard.Count(); ++i) {
    if (hub->heard[i].starts_with("FFMode")) lastFastForward = i;
  }
  EXPECT_GT(updated, lastFastForward) << "after the presentation";
}

// A legend ticket won is shown at the end, once a hero won meanwhile has been looked at.
TEST_F(ArenaResultScreen, TheLegendTicketWaitsForAHeroShownOverTheResult) {
  const Handle<ArenaResult> screen = Present(R"({"Win": true, "Rewards": [{"LegendArenaTicket": 1}]})");
  screen->OnGetCardPopup = true;
  engine->StepFor(8);
  EXPECT_FALSE(Top<RewardPopUp>()) << "not over the hero";
  screen->OnGetCardPopup = false;
  engine->StepFor(1);
  EXPECT_TRUE(Top<RewardPopUp>());
}

}  // namespace
