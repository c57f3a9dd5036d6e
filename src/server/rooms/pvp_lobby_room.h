#pragma once

#include "server/rooms/room_server.h"

// Ranked matchmaking. Players who wait are offered to each other in the order they came ("Booking", with the seconds
// to accept); once both have sent "Accept" the backend deals both seeds, the server makes the battle room and each
// player gets its "RoomInfo" with a ticket of its own. A player who waits alone long enough is offered a bot.
class PvPLobbyRoom : public Room {  // [no-reflect]
 public:
  static constexpr int64_t kAcceptMs = 15'000;
  static constexpr int64_t kMatchEveryMs = 500;

  struct Backend {
    // The seeds of both sides as one `PvPInfoPacket` in JSON, or an empty text when they cannot be dealt. An empty
    // second player is a bot, which gets a seed of its own. Any thread, and `done` on any thread.
    std::function<void(const std::string& first, int firstDeck, const std::string& second, int secondDeck,
                       std::function<void(std::string seeds)> done)>
        dealSeeds;
    std::function<void(const std::string& battleRoomId, const std::string& botId)> seatBot;
    int64_t botAfterMs = 8'000;  // of waiting alone
    // Whether the player holds a seat in a live match; such a player is not matched again until it ends. Any thread.
    std::function<bool(const std::string& playerId)> seatedInMatch;
  };

  explicit PvPLobbyRoom(Backend backend);

  void OnCreate(const Dict& options) override;
  void OnJoin(RoomSeat& seat, const Dict& options) override;
  void OnMessage(RoomSeat& seat, const std::string& type, const Value& body) override;
  void OnLeave(RoomSeat& seat, bool consented) override;

 private:
  struct Searcher {
    std::string playerId;
    int deck = 0;
    int64_t since = 0;
    bool paused = false;
    int booking = 0;  // 0 while free
    bool accepted = false;
  };
  struct Booking {
    std::string first;  // session ids; an empty second is the bot
    std::string second;
    int timer = 0;
    bool dealing = false;
  };

  void Match();
  void Book(const std::string& first, const std::string& second);
  void CheckBooking(int booking);
  void CallOff(int booking);
  void Dealt(int booking, const std::string& seeds);
  RoomSeat* SeatOf(const std::string& sessionId) const;

  Backend backend_;
  Map<std::string, Searcher> searchers_;  // by session id, in the order they came
  Map<int, Booking> bookings_;
  int nextBooking_ = 0;
};
