#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/scene/game_view.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "features/meta/events/dungeon_event_map.h"
#include "features/meta/events/dungeon_event_popups.h"
#include "features/meta/events/dungeon_event_result.h"
#include "platform/scene/scene.h"

namespace {

bool ReadyIsUp() {
  const Handle<DungeonEventDungeon> ready = Scenes::Find<DungeonEventDungeon>();
  return ready && ready->IsActive() && !Scenes::Find<GameView>();
}

// The server's clock stands inside the Frost Fair, whatever the day.
class DungeonEventRoad : public ModeRoad {
 protected:
  DungeonEventRoad() {
    serverClock = "2026-12-29T12:00:00Z";
    StartServer();
    stopWhen = [this] { return driver->IsVisible("retryBtn"); };
  }

  static Ref<DungeonEventInfo> FrostFair() {
    return Player()->DungeonEvent.Find([](const auto& one) { return one->ID == 0; });
  }

  void StartAlone() {
    driver->WaitUntil(ReadyIsUp, "the dungeon's entry screen");
    WaitForTheCover();
    driver->Wait(0.5f);
    Tap("helper#1");
    Tap("dungeonStart");
  }
};

TEST_F(DungeonEventRoad, TheFairIsEnteredFromTheHubsEventButtonItsDungeonWonAndLostAndItClosesWithItsWindow) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("Stamina", 200); });
  Launch();
  WaitForHub();

  // The hub's event button opens the fair's pop-up, whose way in leads to the fair's character on the map.
  Tap("eventDungeonEventBtnImg");
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventInfoPopup>()); }, "the event's pop-up");
  driver->Wait(1);
  Shot("event-info");
  Tap("enterEvent");
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventPopup>()); }, "the fair's character");
  driver->Wait(1);
  Shot("event-npc");
  Tap("eventDungeons");
  driver->WaitFor("eventDungeon");
  driver->Wait(1);
  Shot("event-map");

  // The first dungeon is won: tokens from its monsters and its first clear's prize.
  Tap("eventDungeon");
  driver->WaitUntil(ReadyIsUp, "the entry screen");
  driver->Wait(0.5f);
  Shot("event-ready");
  const int cash = Player()->Cash;
  StartAlone();
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->master->battleStatus->Clear) << "a newcomer wins the first dungeon";
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventDungeonResult>()); }, "the result");
  driver->WaitFor("btnJustClaim");
  Tap("btnJustClaim");
  ReadOn([&] { return driver->IsVisible("btnRetry"); });
  Shot("event-result");
  ASSERT_TRUE(FrostFair());
  EXPECT_GT(FrostFair()->Token, 0);
  EXPECT_EQ(FrostFair()->ClearHistory, List<int>{0});
  EXPECT_GT(Player()->Cash, cash);

  // The next is lost by doing nothing.
  Tap("btnNext");
  StartAlone();
  PlayBattle(DiscardBot);
  driver->WaitFor("retryBtn");
  Shot("event-defeat");
  const int tokens = FrostFair()->Token;
  ExpectNoNotYet("the event dungeon");

  // Past the fair's end the server refuses its dungeons, and what was earned stays.
  Quit();
  serverClock = "2027-01-27T12:00:00Z";  // within a session's life
  StartServer();
  Launch();
  WaitForHub();
  EXPECT_FALSE(driver->IsVisible("eventDungeonEventBtnImg")) << "the fair and its shop are over";
  ASSERT_TRUE(FrostFair());
  EXPECT_EQ(FrostFair()->Token, tokens);
  EXPECT_EQ(FrostFair()->ClearHistory, List<int>{0});
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace
