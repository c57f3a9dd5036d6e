/*
 * Starts a server at a fixed clock and gives the event tests their shared steps: finding the
 * fair's record and starting a dungeon without a borrowed hero.
 */
#include "app/road/dungeon_event_road.h"

#include "battle/view/scene/game_view.h"
#include "core/local_text.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/meta/events/dungeon_event_map.h"
#include "features/online/friends/friend_selector.h"
#include "platform/scene/scene.h"

bool ReadyIsUp() {
  const Handle<DungeonEventDungeon> ready = Scenes::Find<DungeonEventDungeon>();
  return ready && ready->IsActive() && !Scenes::Find<GameView>();
}

// The clock and the bots are set before StartServer, so the server starts with them.
DungeonEventRoad::DungeonEventRoad(int houseBots) {
  serverClock = "2026-12-29T12:00:00Z";
  bots = houseBots;
  StartServer();
  stopWhen = [this] { return driver->IsVisible("retryBtn"); };
}

// Empty if no record has ID 0, so check it before reading tokens.
Ref<DungeonEventInfo> DungeonEventRoad::FrostFair() {
  return Player()->DungeonEvent.Find([](const auto& one) { return one->ID == 0; });
}

void DungeonEventRoad::StartAlone() {
  driver->WaitUntil(ReadyIsUp, "the dungeon's entry screen");
  WaitForTheCover();
  driver->Wait(0.5f);
  // A start with no helper chosen says why it does not start.
  if (!Scenes::Find<FriendSelector>() || !Scenes::Find<FriendSelector>()->selectedFriend) {
    Tap("dungeonStart");
    driver->WaitFor("\"" + ClientUtil::GetLocalStr("SELECT_FRIEND_FIRST") + "\"");
    Shot("event-ready-no-helper");
  }
  // Row 1 means playing alone; the list of lent heroes begins at helper#2 (place 0 + 2).
  Tap("helper#1");
  Tap("dungeonStart");
}
