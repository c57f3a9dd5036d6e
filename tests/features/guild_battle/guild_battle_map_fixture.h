/*
 * Opens the guild battle's screen without a room and gives tests a hand-made battle state of two
 * guilds and three tiles. AddTile puts a record into the state, View builds its widget on the
 * screen's map, and PointersOf reads the arrows that widget has registered. Tests alter the shared
 * records and apply them again, as nothing arrives from a server.
 */
#pragma once

#include <cmath>
#include <limits>

#include "core/rooms/room_states.h"
#include "core/server_clock.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_rules.h"
#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_pointer.h"
#include "features/guild_battle/guild_battle_tile.h"
#include "ui/screen_fixture.h"

using PointerType = GuildBattleOuterTilePointer::PointerType;

using WidgetRect = GuildBattleOuterTilePointer::WidgetRect;

inline const DateTime kNow = DateTime::ParseUtc("2027-01-09T20:30:00Z");

class GuildBattleMap : public ScreenTest {
 protected:
  GuildBattleMap() {
    Util::SetServerTime(kNow);
    screen = Open<GuildBattle>("GuildBattle");
    battle.guildId = "ours";
    // The first boss comes 20 minutes in: ten minutes from now, with room for the clock's lead of a second.
    battle.StartDate = GuildBattleRules::DateText(kNow.AddMinutes(-10).AddSeconds(1.5));
    // The index is the guild's place in lists of scores, so "theirs" comes before "ours".
    for (const auto& [guild, index] : {std::pair{"theirs", 0}, {"ours", 1}}) {
      const auto info = New<SimpleGuildInfo>();
      info->GuildUID = guild;
      info->GuildIdx = index;
      screen->guildInfos.Add(info);
    }
    // The own start at the bottom, its neighbour above it, and a free tile above that.
    start = AddTile("StartingPoint", 0, 2, -2, "ours");
    neighbour = AddTile("StartingNeighbor", 0, 1, -1, "ours");
    free = AddTile("NormalBattle", 0, 0, 0, "");
  }
  ~GuildBattleMap() override { Util::ResetServerClock(); }

  // An owned tile starts out reachable and a free one does not, and -1 means no artifact. The
  // returned record is the one in the state's map, so changing it changes the battle.
  Ref<Tile> AddTile(const std::string& type, int x, int y, int z, const std::string& owner) {
    const auto tile = New<Tile>();
    tile->objectId = Format("tile_{0}_{1}_{2}", x, y, z);
    tile->type = type;
    tile->status = "idle";
    tile->owner = owner;
    tile->x = x;
    tile->y = y;
    tile->z = z;
    tile->Point = 2;
    tile->ArtifactID = -1;
    tile->Occupiable = true;
    tile->Reachable = !owner.empty();
    tile->MasterTileID = MasterTable::Instance().MasterGuildBattleTile[0]->ID;
    battle.tileMap.Add(tile);
    return tile;
  }

  // The view needs the screen before Init, and Init before Apply. Each call makes a new view, even
  // for a tile that has one.
  Handle<GuildBattleTile> View(const Ref<Tile>& tile) {
    const Handle<GuildBattleTile> view = Instantiate(screen->tileTemplate, screen->tileMapParent);
    view->mom = screen;
    view->SetActive(true);
    view->Init(tile, battle);
    view->Apply(tile, battle);
    return view;
  }

  // The pointers of a tile, as (type, has an end) pairs.
  List<std::string> PointersOf(const Handle<GuildBattleTile>& view) {
    List<std::string> shown;
    // A view without pointers has no entry at all, which gives an empty list.
    if (const auto* info = screen->outerTilePointer->InfoOf(view)) {
      for (const auto& [type, end] : info->pointerTypes)
        shown.Add(Format("{0}{1}", static_cast<int>(type), end ? "+" : ""));
    }
    return shown;
  }

  Handle<GuildBattle> screen;
  GuildBattleState battle;
  Ref<Tile> start, neighbour, free;
};
