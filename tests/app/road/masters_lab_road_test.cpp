#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/rules/artifacts/artifact.h"
#include "battle/view/results/reward_list.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/artifact_panel.h"
#include "core/local_text.h"
#include "data/master/master_masters_lab.h"
#include "data/player/user_info.h"
#include "features/modes/lab/masters_lab_artifact.h"
#include "features/modes/lab/masters_lab_menu.h"
#include "features/modes/lab/masters_lab_result.h"
#include "platform/scene/scene.h"
#include "platform/scene/seen_places.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"

namespace {

bool MenuIsUp() { return Scenes::Find<MastersLabMenu>() && !Scenes::Find<GameView>(); }

// Every corner of both offers lies on the artifact panel's board, also while the board comes in tilted.
void ExpectTheOffersOnTheBoard(const std::string& when) {
  const Handle<ArtifactInfoPanel> panel = Scenes::Find<ArtifactInfoPanel>();
  const Handle<MastersLabArtifactPopup> popup = Scenes::Find<MastersLabArtifactPopup>();
  ASSERT_TRUE(panel && popup) << when;
  const Widget* board = Widget::On(*panel->innerBoard->Children().First());
  const Vec2 half = board->Size() / 2;
  for (const Handle<MastersLabArtifactInfo>& offer : popup->artifactInfo) {
    const Widget* box = Widget::On(*offer->GetNode());
    const Vec2 reach = box->Size() / 2;
    for (const Vec2 corner : {Vec2{-reach.x, -reach.y}, Vec2{reach.x, -reach.y}, reach, Vec2{-reach.x, reach.y}}) {
      const Vec3 on = board->GetNode()->ToLocal(box->GetNode()->ToWorld({corner.x, corner.y, 0}));
      EXPECT_LE(std::abs(on.x), half.x) << when << ": a corner of " << offer->GetNode()->Name() << " off the board";
      EXPECT_LE(std::abs(on.y), half.y) << when << ": a corner of " << offer->GetNode()->Name() << " off the board";
    }
  }
}

class MastersLabRoad : public ModeRoad {
 protected:
  static int Level() { return Player()->GetCurrentMastersLab()->ID; }
};

TEST_F(MastersLabRoad, ALevelIsWonWithAnArtifactTheRemodellingCutShortAndTheNextLostCutOffAndResumed) {
  FirstStart();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("MastersLab");
  driver->WaitUntil(MenuIsUp, "the lab");
  driver->Wait(0.5f);
  Shot("lab-menu");
  {
    // The lab coffees held: their count, named beside it.
    const Handle<MastersLabMenu> menu = Scenes::Find<MastersLabMenu>();
    ASSERT_TRUE(menu->labCoffeeRoot->IsActiveInScene());
    EXPECT_EQ(menu->labCoffee->GetText(), "0");
    EXPECT_TRUE(menu->labCoffeeRoot->GetAllInChildren<Label>().Any([](const Handle<Label>& label) {
      return label->GetText() == ClientUtil::GetLocalStr("LabCoffee");
    })) << "a bare count";
  }
  const int stamina = Player()->CurStamina();
  Tap("start");
  // The stages after the first begin with an offer of two artifacts.
  pickArtifacts = false;
  PlayBattle(BestCombinationBot);
  pickArtifacts = true;
  ASSERT_TRUE(driver->IsVisible("pick1"));
  ExpectTheOffersOnTheBoard("as the offer opens");
  driver->Wait(0.6f);
  ExpectTheOffersOnTheBoard("as the board turns");
  driver->Wait(0.5f);
  ExpectTheOffersOnTheBoard("once the board stands");
  {
    // The panel's bag, which the held artifacts fly out of, stands on the battle's artifact bag and not on the hand.
    const Handle<ArtifactInfoPanel> panel = Scenes::Find<ArtifactInfoPanel>();
    const Rect bag = SeenPlace(game->GetFrontEnd(), panel->buttonRoot);
    ASSERT_FALSE(bag.IsEmpty());
    EXPECT_TRUE(bag.Contains(SeenPlace(game->GetFrontEnd(), Scenes::Find<GameView>()->artifactBagBtn).Center()));
  }
  Shot("lab-artifacts");
  EXPECT_LT(Player()->CurStamina(), stamina) << "the start is paid";
  // The next offer stands clear of the panel's line of the artifacts already held.
  Tap("pick1");
  pickArtifacts = false;
  PlayBattle(BestCombinationBot);
  pickArtifacts = true;
  if (driver->IsVisible("pick1")) {
    driver->Wait(1);
    Shot("lab-artifacts-held");
  }
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->master->battleStatus->Clear);
  EXPECT_FALSE(Battle()->master->User()->Artifacts.Empty()) << "the artifacts taken on the way";
  driver->WaitUntil([] { return bool(Scenes::Find<MastersLabResult>()); }, "the result");
  ReadOn([&] { return driver->IsVisible("btnNext"); });
  // What was taken on the way is found for good: the lab's artifact list shows it from now on.
  for (const auto& artifact : Battle()->master->User()->Artifacts)
    EXPECT_TRUE(Player()->GetArtifactHistory().Contains(artifact->MasterID)) << artifact->MasterID;
  Shot("lab-result");
  {
    const Handle<MastersLabResult> result = Scenes::Find<MastersLabResult>();
    // A level's rewards (gold, the heroes' experience, the first win's diamonds) stand whole in their panel, with as
    // much room under the last as beside them.
    const Handle<Node> root = result->GetNode();
    const Rect list = result->rewardList->grid->BoundsIn(root);
    const Rect panel = root->GetInChildren<ScrollView>()->GetNode()->Parent()->Get<Widget>()->BoundsIn(root);
    EXPECT_GE(list.Bottom() - panel.Bottom(), list.Left() - panel.Left()) << "the last reward touches the panel's edge";
  }
  EXPECT_EQ(Level(), 1);
  Tap("btnNext");
  driver->WaitUntil(MenuIsUp, "the lab again");
  driver->WaitFor("reset");
  Shot("lab-remodeling");
  EXPECT_FALSE(driver->IsVisible("start")) << "the next level waits for the remodelling";
  const int cash = Player()->Cash;
  Tap("reset");
  Tap("YesNoPopupBox/yes");
  driver->WaitFor("start");
  EXPECT_LT(Player()->Cash, cash) << "the cut is paid";

  // The next level: lost, then cut off in the middle and taken up after a restart.
  Tap("start");
  PlayBattle(DiscardBot);
  driver->WaitUntil([] { return bool(Scenes::Find<MastersLabResult>()); }, "the result");
  driver->WaitFor("btnRetry");
  Shot("lab-defeat");
  EXPECT_EQ(Level(), 1);
  Tap("btnRetry");
  driver->WaitUntil(MenuIsUp, "the lab again");
  Tap("start");
  PlayBattle(BestCombinationBot, 1);
  ASSERT_FALSE(Battle()->master->battleStatus->IsOver);
  RestartAndResume();
  EXPECT_TRUE(Scenes::Find<MastersLabMenu>(Search::WithInactive)) << "the battle stands over the lab";
  PlayBattle(BestCombinationBot);
  driver->WaitUntil([] { return bool(Scenes::Find<MastersLabResult>()); }, "the result");
  ReadOn([&] { return driver->IsVisible("btnNext") || driver->IsVisible("btnRetry"); });
  EXPECT_EQ(Level(), 2);
  Tap("btnMenu");
  driver->WaitUntil([] { return !Scenes::Find<MastersLabMenu>(Search::WithInactive); }, "the map");
  ExpectNoNotYet("the lab");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// The server is gone when the won battle sends its end: the menu button leads out, the battle stays on both sides,
// and the game's next start takes it up; it is over at once, and its end, sent again, pays the level.
TEST_F(MastersLabRoad, AWinWhoseEndFindsNoServerIsTakenUpAtTheNextStartAndPaysThen) {
  FirstStart();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("MastersLab");
  driver->WaitUntil(MenuIsUp, "the lab");
  driver->Wait(0.5f);
  Tap("start");
  pickArtifacts = false;
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(driver->IsVisible("pick1")) << PlayedBattle();
  const std::string seed = Battle()->master->battleStatus->BattleSeedID;
  server.reset();  // the rest of the battle is the device's own
  pickArtifacts = true;
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->master->battleStatus->Clear) << PlayedBattle();
  driver->WaitUntil([] { return bool(Scenes::Find<MastersLabResult>()); }, "the result");
  driver->WaitFor("btnMenu");
  EXPECT_FALSE(driver->IsVisible("btnNext") || driver->IsVisible("btnRetry")) << "nothing was paid to go on from";
  Shot("lab-end-unsent");
  EXPECT_EQ(Level(), 0);
  log.entries.Clear();  // what the unanswered calls logged

  StartServer();
  Tap("btnMenu");
  driver->WaitUntil([] { return !Scenes::Find<MastersLabMenu>(Search::WithInactive); }, "the map");
  Quit();
  Launch();
  WaitForHub();
  Tap("resumeBattle/yes");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle again");
  EXPECT_EQ(Battle()->master->battleStatus->BattleSeedID, seed) << "the very battle that was won";
  driver->WaitUntil([] { return bool(Scenes::Find<MastersLabResult>()); }, "the result again");
  ReadOn([&] { return driver->IsVisible("btnNext"); });
  EXPECT_EQ(Level(), 1) << "the level is paid once its end arrives";
  Tap("btnNext");
  driver->WaitUntil(MenuIsUp, "the lab again");
  driver->WaitFor("reset");
  ExpectNoNotYet("the lab");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace

TEST_F(MastersLabRoad, AStartWithoutTheStaminaGoesToTheStaminaStationAndAsksNothingOfTheServer) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("Stamina", 0); });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("MastersLab");
  driver->WaitUntil(MenuIsUp, "the lab");
  driver->Wait(0.5f);
  ASSERT_LT(Player()->CurStamina(), Player()->GetCurrentMastersLab()->Stamina);
  ExpectNoNotYet("the lab");
  Tap("start");
  driver->WaitFor("StaminaChargingStation/adCharge");
  EXPECT_FALSE(driver->IsVisible("YesNoPopupBox/yes")) << "the station, not a question";
  EXPECT_TRUE(MenuIsUp()) << "no battle was asked for";
  EXPECT_EQ(Player()->Stamina, 0);
}
