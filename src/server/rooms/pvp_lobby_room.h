#pragma once

#include "server/rooms/room_server.h"

// Ranked matchmaking. Players who wait are offered to each other in the order they came ("Booking", with the seconds
// to accept); once both have sent "Accept" the backend deals both seeds, the server makes the battle room and each
// player gets its "RoomInfo" with a ticket of its own. A player who waits alone long enough is offered a bot.
//
// A booking that falls through sends the searcher at fault out of the lobby: one who did not accept in time, whose
// deck the dealer turned down, whose account is gone or whose session ended. The other keeps their place, is told
// "CancelBooking", and is not offered that player again while they wait. Once they have waited as long as the bot's
// wait they are offered the bot, not another player who might let them down again: however many jammers come, a
// searcher waits at most the bot's wait or one accept window, whichever is longer.
class PvPLobbyRoom : public Room {  // [no-reflect]
 public:
  static constexpr int64_t kAcceptMs = 15'000;
  static constexpr int64_t kMatchEveryMs = 500;
  // How long past the offered seconds the room waits before it calls a booking off: a game counts the seconds from the
  // moment its offer is on screen, and one whose count ran out leaves by itself, refusing the match, before the room
  // turns anyone out. Only a game that never answers is turned out.
  static constexpr int64_t kLateAnswerGraceMs = 3'000;

  struct Backend {
    // The seeds of both sides as one `PvPInfoPacket` in JSON, or an empty text when they cannot be dealt, with the
    // player whose seed it was when that player's deck or account is why (empty for a fault of the server's). An
    // empty second player is a bot, which gets a seed of its own. Any thread, and `done` on any thread.
    std::function<void(const std::string& first, int firstDeck, const std::string& second, int secondDeck,
                       std::function<void(std::string seeds, std::string refused)> done)>
        dealSeeds;
    // Whether the player still stands where their pass said, under the session that asked for it (`login`, the
    // seat's). Without one every searcher does.
    std::function<bool(const std::string& playerId, const std::string& login)> inGoodStanding;
    std::function<void(const std::string& battleRoomId, const std::string& botId)> seatBot;
    int64_t botAfterMs = 8'000;  // of waiting alone
    int64_t acceptMs = kAcceptMs;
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
    List<std::string> spurnedBy;  // the players who let a booking with this one fall through
    bool leftWaiting = false;     // a booking of this one fell through by another's fault, or the server's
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
  // The booking is off; the sessions of `atFault` are sent out of the lobby, the others keep their places.
  void CallOff(int booking, const List<std::string>& atFault = {});
  void TimeRanOut(int booking);
  void Dealt(int booking, const std::string& seeds, const std::string& refused);
  void SendOut(const std::string& sessionId);
  bool Stands(const std::string& sessionId);
  bool MayMeet(const Searcher& one, const Searcher& other) const;
  bool DueTheBot(const Searcher& searcher) const;
  RoomSeat* SeatOf(const std::string& sessionId) const;

  Backend backend_;
  Map<std::string, Searcher> searchers_;  // by session id, in the order they came
  Map<int, Booking> bookings_;
  int nextBooking_ = 0;
};
