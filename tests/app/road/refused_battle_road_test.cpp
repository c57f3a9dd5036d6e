#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/replay_controller.h"
#include "core/json_binding.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/meta/social/profile/validate_failer_list.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"

namespace {

// A game with a fault: it claims the first outpost won after nothing but the battle's start. The server's replay
// refuses that, and keeps what the game sent.
class RefusedBattleRoad : public ModeRoad {
 protected:
  std::string Send(const std::string& function, const Dict& params) {
    std::optional<std::string> answer;
    Player()->CallCloudFunction(function, params, [&answer](const CloudResult& result) { answer = result.ErrNo(); });
    driver->WaitUntil([&] { return answer.has_value(); }, function);
    return *answer;
  }

  void ClaimAWinAfterTheStart() {
    ASSERT_EQ(Send("OutpostStart", {{"DungeonID", 0},
                                    {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                                    {"BattleSettingIndex", 0},
                                    {"HardLevel", 0},
                                    {"StaminaBooster", false}}),
              "0");
    const List<Ref<UserAction>> started{New<UserAction>("GameStart", 0)};
    EXPECT_EQ(Send("OutpostEnd", {{"Win", true},
                                  {"Quit", false},
                                  {"ClearedStage", 1},
                                  {"CurrentStage", 0},
                                  {"Turn", 1},
                                  {"UserActions", Util::SerializeJson(started)},
                                  {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                                  {"PlayTime", 3.0},
                                  {"FreeMulligan", true},
                                  {"ByAd", false},
                                  {"ClientLastStatus", "{}"}}),
              "INVALID_BATTLE_INFO");
  }
};

List<Handle<ValidateFailerView>> Listed() {
  const Handle<ValidateFailerList> list = Scenes::Find<ValidateFailerList>();
  if (!list) return {};
  return list->GetAllInChildren<ValidateFailerView>().Where(
      [](const Handle<ValidateFailerView>& row) { return row->GetNode()->IsActive(); });
}

}  // namespace

// The developers' list of refused battle ends, opened over the game as no screen of it does, shows the refusal of this
// player's server and plays it back from the start the server gave; after a restart it is still there.
TEST_F(RefusedBattleRoad, ARefusedEndIsListedForTheDeveloperAndPlaysBack) {
  StartPastTheCampaign(0);
  ClaimAWinAfterTheStart();

  driver->Open("ValidateFailerList");
  driver->WaitFor("failure/replay");
  driver->Wait(1);
  Shot("refused-battles");
  ASSERT_EQ(Listed().Count(), 1);
  EXPECT_NE(Listed()[0]->head->GetText().find("Outpost"), std::string::npos) << Listed()[0]->head->GetText();
  EXPECT_EQ(Listed()[0]->sendedParam->userActions.Count(), 1);

  Tap("failure/replay");
  driver->WaitUntil([] { return bool(Scenes::Find<ReplayController>()) && bool(Scenes::Find<GameView>()); },
                    "the replay");
  EXPECT_TRUE(Scenes::Find<GameView>()->master->Replaying);
  Tap("replay/quit");
  driver->WaitUntil([] { return !Scenes::Find<ReplayController>(); }, "the replay's end");

  Launch();
  WaitForHub();
  driver->Open("ValidateFailerList");
  driver->WaitFor("failure/replay");
  EXPECT_EQ(Listed().Count(), 1);
}
