#pragma once

#include "server/rooms/chat_room.h"
#include "server/rooms/guild_battle_room.h"
#include "server/rooms/guild_rooms.h"
#include "server/rooms/live_rooms.h"
#include "server/rooms/pvp_battle_room.h"
#include "server/rooms/pvp_lobby_room.h"
#include "server/rooms/training_lobby_room.h"

class KeptMatches;
class RoomStanding;

// What the live rooms ask of the store, each question on the backend's thread, and the seeds of the matches that
// they deal.
namespace LiveRooms {

inline constexpr const char* kBotNames[] = {"Ferris", "Oriel", "Bramble", "Tamsin", "Corwin", "Isolde"};

// The bot plays the player's own deck, as a mirror match: no stronger and no weaker.
Dict BotSeed(const Dict& playerSeed, std::string id = "", std::string name = "");
// The seeds of a match as its battle room takes them: both sides', with the rules' version and the tables' stamp.
std::string SeedsPacket(GameService& backend, List<Value> seeds, const std::string& mod);
// A player's seed of a duel, from the deck of that index.
Value DuelSeed(GameService& backend, const std::string& id, int deck);

// The matches' (matches.cpp).
TrainingLobbyRoom::Backend TrainingBackend(RoomServer& rooms, GameService& service);
PvPBattleRoom::Dealer FriendlyDealer(RoomServer& rooms, GameService& service);
// `matches`, when given, forgets a guild battle's duel that is counted only once its battle is made again.
PvPBattleRoom::Recorder VerdictRecorder(RoomServer& rooms, GameService& service, LiveSeats* seats,
                                        std::shared_ptr<KeptMatches> matches = nullptr);
void RecordKeptVerdicts(RoomServer& rooms, GameService& service, const std::shared_ptr<KeptMatches>& matches);
PvPLobbyRoom::Backend LobbyBackend(RoomServer& rooms, GameService& service, LiveRoomTiming timing, LiveSeats* seats,
                                   bool arena, std::shared_ptr<RoomStanding> standing = nullptr);

// The chat's (chat.cpp). `standing` refuses a banned player's lines.
ChatRoom::Backend ChatBackend(RoomServer& rooms, GameService& service, std::shared_ptr<RoomStanding> standing);

// The guilds' (guilds.cpp).
GuildRooms::Backend GuildBackend(RoomServer& rooms, GameService& service, std::shared_ptr<RoomStanding> standing);
GuildBattles::Backend GuildBattleBackend(RoomServer& rooms, GameService& service, LiveRoomTiming timing);

}  // namespace LiveRooms
