#include "features/modes/abysscrack/abyss_crack_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/stage_info.h"
#include "battle/view/results/reward_popup.h"
#include "data/player/mode_records.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "ui/screen_fixture.h"

namespace {

// A won climb of a floor, or a won fight with the warden, whose end call the test answers.
class AbyssCrackResultScreen : public ScreenTest {
 protected:
  template <class Screen>
  Handle<Screen> Won(const std::string& scene, const std::string& replyJson) {
    const Ref<GameMaster> master = New<GameMaster>();
    for (Ref<BattleSnapShot>* state : {&master->battleStatus, &master->battleOrigin}) {
      *state = New<BattleSnapShot>();
      (*state)->User = New<BattleUser>();
      (*state)->DungeonInfo = New<DungeonInfo>();
      (*state)->DungeonInfo->Stages = {New<StageInfo>()};
      (*state)->DungeonInfo->currentStage = 0;
      (*state)->Mod = "AbyssCrack";
    }
    master->battleStatus->Clear = true;
    user->CurAbyssCrack = New<AbyssCrackInfo>();
    offline->calls.Clear();
    const Handle<Screen> screen = Open<Screen>(scene, [&](Handle<Screen> result) { result->Init(master, user); });
    EXPECT_EQ(offline->calls.Count(), 1);
    if (offline->calls.Empty()) return screen;
    offline->calls[0].finish({.reply = ParseJson(replyJson).AsMap()});
    return screen;
  }

  // The rewards that the pop-up over the result shows, once the score has rolled: none when no pop-up opened.
  std::optional<int> PopupTiles(const Handle<AbyssCrackResult>& screen) {
    for (int step = 0; step < 400 && !Top<RewardPopUp>() && !screen->btnMenu->IsActive(); ++step) {
      engine->StepFor(0.05f);
    }
    const Handle<RewardPopUp> popup = Top<RewardPopUp>();
    if (!popup) return std::nullopt;
    Settle();
    return popup->grid->GetNode()->GetAllInChildren<RewardPopupItem>().Count(
        [&](const Handle<RewardPopupItem>& tile) { return tile->IsActive() && tile != popup->tileTemplate; });
  }
};

// The rewards of a first clear come in their pop-up whenever the reply names them, on a floor and at the warden,
// a reply without them opens none, and either way the result leads on.
TEST_F(AbyssCrackResultScreen, TheFirstClearPopupOpensWheneverTheReplyNamesItsRewards) {
  struct Case {
    const char* firstClear;  // the reply's "FirstClearRewards", or nothing
    std::optional<int> tiles;
  };
  // An empty list is asked for too: the pop-up, given nothing, closes itself, and the result goes on past it.
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"[]", std::nullopt},
      {R"([{"RewardType": "Gold", "RewardValue": 300}])", 1},
  };
  for (const bool warden : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(warden ? "warden " : "floor ") + (c.firstClear ? c.firstClear : "absent"));
      std::string reply = R"({"ErrNo": 0, "Win": true, "Score": "900", "OldScore": "400", "ClearRewards": [])";
      if (c.firstClear) reply += std::string(R"(, "FirstClearRewards": )") + c.firstClear;
      reply += "}";
      const Handle<AbyssCrackResult> screen =
          warden ? Handle<AbyssCrackResult>(Won<AbyssCrackBossDungeonResult>("AbyssCrackBossDungeonResult", reply))
                 : Handle<AbyssCrackResult>(Won<AbyssCrackDungeonResult>("AbyssCrackDungeonResult", reply));
      ASSERT_TRUE(screen);
      EXPECT_EQ(PopupTiles(screen), c.tiles);
      while (const Handle<RewardPopUp> popup = Top<RewardPopUp>()) {
        popup->Close();
        Settle();
      }
      engine->StepFor(2);
      EXPECT_TRUE(screen->btnMenu->IsActive()) << "the result leads on";
      screen->Close();
      Settle();
    }
  }
}

}  // namespace
