#include "app/road/dungeon_event_road.h"

#include "battle/view/scene/game_view.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/meta/events/dungeon_event_map.h"
#include "platform/scene/scene.h"

bool ReadyIsUp() {
  const Handle<DungeonEventDungeon> ready = Scenes::Find<DungeonEventDungeon>();
  return ready && ready->IsActive() && !Scenes::Find<GameView>();
}

DungeonEventRoad::DungeonEventRoad(int houseBots) {
  serverClock = "2026-12-29T12:00:00Z";
  bots = houseBots;
  StartServer();
  stopWhen = [this] { return driver->IsVisible("retryBtn"); };
}

Ref<DungeonEventInfo> DungeonEventRoad::FrostFair() {
  return Player()->DungeonEvent.Find([](const auto& one) { return one->ID == 0; });
}

void DungeonEventRoad::StartAlone() {
  driver->WaitUntil(ReadyIsUp, "the dungeon's entry screen");
  WaitForTheCover();
  driver->Wait(0.5f);
  Tap("helper#1");
  Tap("dungeonStart");
}
