#pragma once

#include <mutex>

#include "server/rooms/room_server.h"

// Each guild has a room of its own, found through the guild lobby: a member joins "GuildLobby" with the guild's id,
// says "Ready" and hears "RoomInfo" with the address and id of the guild's room, which they join by id. Both let in
// only a player whose ticket the backend made out as a member of that guild. The guild room lists the members online,
// tells each one who joins the guild's recent log ("GuildLogs") and every new line of it ("GuildLog"), and takes
// the members' chat lines ("GuildChat") into the log through the store.
class GuildRooms {  // [no-reflect]
 public:
  struct Backend {
    // The guild's recent log, oldest first; asked on the backend's thread, `done` on any thread.
    std::function<void(const std::string& guildId, const std::string& playerId, std::function<void(List<Value>)> done)>
        logs;
    // Writes a member's chat line into the guild's log, which then comes back as a "GuildLog". `refused` gets the text
    // key of a line that is not taken.
    std::function<void(const std::string& guildId, const std::string& playerId, const std::string& line,
                       std::function<void(std::string)> refused)>
        chat;
  };

  // The guild's room, made on first need; any thread.
  std::string RoomOf(RoomServer& rooms, const std::string& guildId);
  void Forget(const std::string& roomId);

  static void Define(RoomServer& rooms, Backend backend);
  // Tells the guild's room what a call did once it has committed: a new line of the log ("GuildLog"), after which a
  // member who left or was sent away loses their seat, or a quest's progress ("QuestInfo"). Any thread.
  static void Tell(RoomServer& rooms, const std::string& guildId, const std::string& type, const Value& body);

 private:
  std::mutex mutex_;
  Map<std::string, std::string> rooms_;  // by guild id
};
