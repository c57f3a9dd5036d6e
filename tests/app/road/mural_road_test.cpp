#include "app/hub/main_menu.h"
#include "app/road/dungeon_event_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/scene/game_view.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/meta/events/card_collect_dungeon_popup.h"
#include "features/meta/events/dungeon_event_map.h"
#include "features/meta/events/dungeon_event_popups.h"
#include "features/meta/events/dungeon_event_result.h"
#include "platform/scene/scene.h"
#include "ui/framework/rewards/item_box.h"

namespace {

// The server's clock stands inside the Winter Mural, whose halls end on a result of their own.
class MuralRoad : public ModeRoad {
 protected:
  MuralRoad() {
    serverClock = "2027-02-03T12:00:00Z";
    StartServer();
  }

  static Ref<DungeonEventInfo> Mural() {
    return Player()->DungeonEvent.Find([](const auto& one) { return one->ID == 2; });
  }

  // Plays the hall whose entry screen is up to a win and reads its result to its buttons; with `cutOff`, the game is
  // killed after the first move and the battle taken up again.
  void WinTheHall(bool cutOff = false) {
    driver->WaitUntil(ReadyIsUp, "the hall's entry screen");
    WaitForTheCover();
    driver->Wait(0.5f);
    Tap("helper#1");
    Tap("dungeonStart");
    if (cutOff) {
      PlayBattle(BestCombinationBot, 1);
      ASSERT_FALSE(Battle()->master->battleStatus->IsOver);
      RestartAndResume();
      // An event whose character offers no direct battle has its battle taken up over the hub, still ending on the
      // hall's own result.
      EXPECT_TRUE(Battle()->father.Is<MainMenu>()) << "the battle stands over the hub";
      EXPECT_FALSE(Scenes::Find<DungeonEventDungeon>(Search::WithInactive));
    }
    PlayBattle(BestCombinationBot);
    ASSERT_TRUE(Battle()->master->battleStatus->Clear) << "a newcomer clears the hall";
    driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventDungeonSimpleResult>()); }, "the hall's result");
    ReadOn([&] { return driver->IsVisible("btnRetry"); });
  }

  // The first clear's reward on the hall's result: whether it shows as taken already.
  static bool RewardShownTaken() {
    const Handle<DungeonEventDungeonSimpleResult> result = Scenes::Find<DungeonEventDungeonSimpleResult>();
    return result && result->firstClearReward->acquiredImg->IsActive();
  }

  void OpenMural() {
    Tap("eventDungeonEventBtnImg");
    driver->WaitUntil([] { return bool(Scenes::Find<CardCollectDungeonEventPopup>()); }, "the mural");
    driver->Wait(1);
  }
};

TEST_F(MuralRoad, TheMuralsHallsPayItsTilesWhichItsQuestsAddToAndThePictureShows) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("Stamina", 200); });
  Launch();
  WaitForHub();

  // The hub's event button opens the mural, empty, and its quest's way leads to the painter on the map.
  OpenMural();
  Shot("mural-empty");
  EXPECT_FALSE(driver->IsVisible("turnPicture"));
  Tap("questWay");
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventPopup>()); }, "the painter");
  EXPECT_FALSE(Scenes::Find<CardCollectDungeonEventPopup>()) << "the link closed the mural";
  driver->Wait(0.5f);
  Shot("mural-painter");
  EXPECT_TRUE(driver->IsVisible("eventShop")) << "the painter keeps a stall";
  Tap("eventDungeons");
  driver->WaitFor("eventDungeon");
  Shot("mural-map");
  // Without skip tickets the map asks the hub's bar for no purse, and stands under that bar as it is.
  const SeenWidget profile =
      game->GetFrontEnd().VisibleWidgets().Find([](const SeenWidget& one) { return one.node->Name() == "profile"; });
  ASSERT_TRUE(profile.node) << "the hub's bar shows over the map";
  const Handle<Node> hit = game->GetFrontEnd().HitTest(profile.place.Center());
  EXPECT_TRUE(hit && !hit->IsInside(Scenes::Find<DungeonEventDungeonMenu>()->GetNode()))
      << "a touch on the bar is the hub's: " << (hit ? hit->Path() : std::string("nothing"));

  // The first two halls are won, the first twice through its result's retry, the second by the result's way on and
  // cut off after its first move; each pays its tile once, and a hall won again shows its tile as taken.
  Tap("eventDungeon");
  WinTheHall();
  Shot("mural-result");
  EXPECT_FALSE(RewardShownTaken()) << "the result shows the hall as it stood before the battle";
  ASSERT_TRUE(Mural());
  EXPECT_EQ(Mural()->EventCardPieces, List<int>{21});
  Tap("btnRetry");
  WinTheHall();
  Shot("mural-result-again");
  EXPECT_TRUE(RewardShownTaken());
  EXPECT_EQ(Mural()->EventCardPieces, List<int>{21});
  Tap("btnNext");
  WinTheHall(true);
  EXPECT_EQ(Mural()->EventCardPieces, (List<int>{21, 22}));
  Tap("btnMenu");
  driver->WaitUntil([] { return !Battle() && !Scenes::Find<DungeonEventDungeonSimpleResult>(); }, "the hub");

  // Back on the mural the two tiles appear, and the quest of two tiles pays a third.
  OpenMural();
  driver->Wait(2);
  Shot("mural-tiles");
  Tap("claimPiece");
  driver->WaitFor("RewardPopup/button");
  Tap("RewardPopup/button");
  driver->WaitUntil([] { return Mural()->EventCardPieces.Count() == 3; }, "the quest's tile");
  EXPECT_EQ(Mural()->EventCardPieces, (List<int>{21, 22, 24}));
  driver->Wait(2);
  Shot("mural-quest");
  ExpectNoNotYet("the mural");

  // The painter's stall sells for the tokens the halls' monsters dropped: the server takes them and pays the gold.
  Tap("questWay");
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventPopup>()); }, "the painter");
  Tap("eventShop");
  driver->WaitFor("buy");
  driver->Wait(0.5f);
  Shot("mural-shop");
  const int tokensBefore = Mural()->Token;
  ASSERT_GE(tokensBefore, 12) << "the won halls paid tokens";
  const int goldBefore = Player()->Gold;
  BuyByTouch([&] { return Mural()->Token; });
  EXPECT_EQ(Mural()->Token, tokensBefore - 12);
  EXPECT_EQ(Player()->Gold, goldBefore + 2000);
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace
