#pragma once

#include "server/rooms/room_server.h"

struct OnlineUserInfo;

// The sparring lobby of one channel: who is in it, and each one's status, which only the room changes. A player
// challenges another who takes challenges ("RequestPvP" with the other's id), either side calls it off
// ("CancelRequest") or it runs out, and the challenged one starts it ("StartPvP"): the server makes a friendly battle
// room, and both get "RoomInfo" with a ticket of their own. The battle room deals the match from the decks that the
// two bring to it, so a deck chosen after joining the lobby is the one played. A player may watch
// another's match ("Observe"): their own status then names the battle room, "observe:" address "," room id.
// House sparring partners sit in the public channel as clients of the room like any game.
class TrainingLobbyRoom : public Room {  // [no-reflect]
 public:
  static constexpr int64_t kChallengeMs = 12'000;     // the games give up after ten seconds; the room a little later
  static constexpr const char* kBotPrefix = "Bot-";   // no player's id has a "-"
  static constexpr const char* kMod = "PvPTraining";  // of its matches, which count nowhere

  using SeatBot = std::function<void(const std::string& battleRoomId, const std::string& botId)>;
  struct Backend {
    // The player's public profile as JSON, empty when there is none. Any thread, and `done` on any thread.
    std::function<void(const std::string& playerId, std::function<void(std::string)> done)> profile;
  };

  explicit TrainingLobbyRoom(Backend backend);

  void OnCreate(const Dict& options) override;
  void OnJoin(RoomSeat& seat, const Dict& options) override;
  void OnMessage(RoomSeat& seat, const std::string& type, const Value& body) override;
  void OnLeave(RoomSeat& seat, bool consented) override;

  // Seats a house sparring partner: a client of the room that takes every challenge after a moment's thought, and
  // plays its match through `seatBot`.
  static void SeatPartner(RoomServer& rooms, const std::string& roomId, const std::string& partnerId, SeatBot seatBot);

 private:
  Ref<OnlineUserInfo> UserOf(const std::string& playerId) const;
  static std::string Word(const Ref<OnlineUserInfo>& user);
  static std::string Other(const Ref<OnlineUserInfo>& user);  // the id after the word
  void SetIdle(const Ref<OnlineUserInfo>& user);
  void CallOff(const std::string& playerId);
  void Match(const Ref<OnlineUserInfo>& first, const Ref<OnlineUserInfo>& second);
  void SendTo(const std::string& playerId, const std::string& type, const Value& body);

  Backend backend_;
  Map<std::string, std::string> battles_;  // by player id: the battle room of their match
  Map<std::string, int> deadlines_;        // by challenger id: the timer that calls the challenge off
};
