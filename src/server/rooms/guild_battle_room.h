#pragma once

#include "server/rooms/guild_battle_match.h"
#include "server/rooms/room_server.h"

// The guild battle's rooms. A match has one room for each of its two guilds, both holding the one referee
// (`GuildBattleMatch`): a seat reads its own guild's side of the battle, and a move in either room changes both. The
// backend opens the match when a member first comes to it (`Open`), and each guild's "GuildBattleRoomURI" names its
// room from the match's making; a member joins it by id with a pass made out for that guild, from the battle's start.
// The room decides everything: it deals each tile battle's seed, replays the log of its end against that seed, deals
// duels in a battle room of their own, and ends the battle. A house player's tile battle is played by the room itself,
// move by move on its own engine, into the tile's list of inputs that a watching member replays.
//
//   game to room   "RegisterBattleSettingIndex" deck index, "UserAction" and "ForceSecureTile" (`GuildUserAction`),
//                  "ReportTileBattleUserActions" list, "TileBattleEnd" map, "SendPing" map, "UserChat" text
//   room to game   "ErrorLog" text key of a refusal, "ShowPingOnTile" {Sender, TileID, PingType} to the guild,
//                  "GameEnd" the decided match record, "SystemCommand" artifact news
class GuildBattles {  // [no-reflect]
 public:
  static constexpr int64_t kTickMs = 1'000;
  static constexpr int64_t kHouseMoveMs = 1'500;  // between the moves of a house player's tile battle
  static constexpr int kHouseTurnLimit = 60;      // a house player's tile battle that lasts longer is lost

  struct Backend {
    // The tile battle's seed for the player's registered deck, as JSON; empty when it cannot be dealt, with the text
    // key of why (a deck that a battle does not take, say), which the player is told. Asked on the backend's thread,
    // `done` on any thread.
    std::function<void(const std::string& playerId, int deckIndex, const Ref<Tile>& tile, const List<int>& artifacts,
                       std::function<void(std::string seedJson, std::string refusal)> done)>
        dealTileBattle;
    // A house player's tile battle, dealt as for `dealer`, a player of the other guild whose deck it fights with, as
    // in its duels, under the house player's own id and name. Empty when it cannot be dealt.
    std::function<void(const std::string& houseId, const std::string& houseName, const std::string& dealer,
                       int dealerDeck, const Ref<Tile>& tile, const List<int>& artifacts,
                       std::function<void(std::string seedJson)> done)>
        dealHouseTileBattle;
    int64_t houseMoveMs = kHouseMoveMs;
    // A duel's battle room, for the two fighters' decks (a house player plays the other's deck); empty when it cannot
    // be dealt. Its verdict comes back through `DuelDecided`.
    std::function<void(const std::string& first, int firstDeck, const std::string& second, int secondDeck,
                       std::function<void(std::string battleRoomId)> done)>
        dealDuel;
    // Writes the outcome into the match record and pays; `done` gets the decided record as the game reads it.
    std::function<void(const GuildBattleSetup& setup, const GuildBattleOutcome& outcome,
                       std::function<void(Value matchRecord)> done)>
        record;
    // Seats the house guild's members, who play through the room as every game does.
    std::function<void(const std::string& roomId, const GuildBattleSetup::Side& side)> seatHouse;
  };

  static void Define(RoomServer& rooms, Backend backend);
  // The id of a side's room, which its guild knows from the match's making, before the room is open.
  static std::string RoomIdOf(const std::string& matchId, int side);
  // Opens the match's two rooms, unless they are open. Any thread.
  static void Open(RoomServer& rooms, GuildBattleSetup setup);
  // The ids of an open match's rooms, by guild; empty when it is not open.
  static Map<std::string, std::string> RoomsOf(const std::string& matchId);
  // A duel's battle room has decided: whether the verdict was handed to its battle, which `battle` names (the match
  // of the duel's room, or empty when the room named none). A battle that is not open, as when a server that stopped
  // has not yet made it again, counts the duel for its players once it opens, and then runs `countedLater`; the duel
  // of the room `duel` waits there once however often it is told. Any thread.
  static bool DuelDecided(RoomServer& rooms, const std::string& winner, const std::string& loser,
                          const std::string& battle = {}, std::function<void()> countedLater = {},
                          const std::string& duel = {});
  // The battle that the player fights a duel of, while it is dealt or fought; empty when none.
  static std::string BattleOfDuellist(const std::string& playerId);
  // Whether a player id names a house player: those the room plays for itself.
  static bool IsHouse(const std::string& playerId) { return playerId.find("_bot") != std::string::npos; }
};
