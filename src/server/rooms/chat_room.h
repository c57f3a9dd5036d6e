#pragma once

#include <mutex>

#include "server/rooms/room_server.h"

// One channel of the world chat, of those the server offers. A player with a ticket joins it by the channel's name and
// hears its recent lines at once; a room with no seat left goes, and the next made for its channel hears its recent
// lines from the backend. The room is the chat's only judge: each line is vetted by the store (the speaker's name as
// it is now, an imposed silence, the forbidden words) and stamped with the ticket's player and the room's clock, with
// only the letters that show as themselves; a speaker who floods, in one channel or across them, is silenced for a
// while, in the store too. A refused line is answered with "ChatRefused" and its text key; a line refused for a
// silence is told the silence's end first ("ChatSilenceUpdated"), which the refusal's text counts down to.
class ChatRoom : public Room {  // [no-reflect]
 public:
  static constexpr int kSpeakersKept = 4096;  // before those with nothing left to count are let go

  // A speaker's flood points and silence, by the room's clock.
  struct Speaker {
    double points = 0;
    int64_t pointsAt = 0;       // when the points were last counted
    int64_t silencedUntil = 0;  // by the room's clock
    std::string silenceEnds;    // the same end as the store keeps it and the games read it (a date text)
  };
  // Every channel's speakers, shared by their rooms: a speaker who hops from channel to channel floods as in one.
  struct Speakers {
    std::mutex mutex;
    Map<std::string, Speaker> byPlayer;
  };

  struct Verdict {
    std::string name;         // the speaker's, as the store knows it
    int64_t silencedMs = 0;   // what is left of a silence that the store holds
    std::string silenceEnds;  // and its end as the store keeps it (a date text)
    bool forbidden = false;   // the line holds a forbidden word
    bool sentAway = false;    // the speaker may no longer be here, as a banned player: the seat ends, the line unsaid
  };
  struct Tuning {
    double floodCost = 2;   // points a line costs; they drain at one a second
    double floodLimit = 6;  // a line that lifts the points above this is the last before the silence
    int64_t floodSilenceMs = 30'000;
    int recentLines = 50;  // the newest lines that a channel keeps for whoever joins it
  };
  struct Backend {
    // Asked on the backend's thread; `done` on any thread.
    std::function<void(const std::string& playerId, const std::string& line, std::function<void(Verdict)> done)> vet;
    // Keeps a silence of that length in the store; `done` gets its end as the games read it (a date text).
    std::function<void(const std::string& playerId, int64_t ms, std::function<void(std::string)> done)> silence;
    // Told each line as the room says it, on the room's thread.
    std::function<void(const std::string& channel, const Value& line)> said;
    // The channel's latest lines, oldest first, for a room made for it anew. On the room's thread.
    std::function<List<Value>(const std::string& channel)> recent;
    List<std::string> channels;  // that the server offers; a join to any other is refused
    Tuning tuning;
    std::shared_ptr<Speakers> speakers = std::make_shared<Speakers>();  // shared by the rooms that copy the backend
  };

  explicit ChatRoom(Backend backend);

  void OnCreate(const Dict& options) override;
  void OnJoin(RoomSeat& seat, const Dict& options) override;
  void OnMessage(RoomSeat& seat, const std::string& type, const Value& body) override;
  void OnLeave(RoomSeat& seat, bool consented) override;

 private:
  void Vetted(const std::string& playerId, const std::string& line, const Verdict& verdict);
  void Tell(const std::string& playerId, const std::string& type, const std::string& body);  // on each seat
  void RefuseSilenced(const std::string& playerId, const std::string& silenceEnds);
  void KeptSilence(const std::string& playerId, const std::string& silenceEnds);
  int64_t SilencedUntil(const std::string& playerId) const;

  Backend backend_;
  List<Value> recent_;  // `ChatInfo`s, oldest first
  int64_t lastStamp_ = 0;
};
