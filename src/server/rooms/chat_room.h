#pragma once

#include "server/rooms/room_server.h"

// One channel of the world chat, of those the server offers. A player with a ticket joins it by the channel's name and
// hears its recent lines at once; a room with no seat left goes, and the next made for its channel hears its recent
// lines from the backend. Each line is vetted by the store (the speaker's name as it is now, an imposed silence) and
// stamped with the ticket's player and the room's clock, with only the letters that show as themselves; what a line
// says is each reader's to mask. A line of a silenced speaker is answered with the silence's end ("ChatSilenceUpdated")
// and then "ChatRefused" with its text key, which counts down to that end.
class ChatRoom : public Room {  // [no-reflect]
 public:
  struct Verdict {
    std::string name;         // the speaker's, as the store knows it
    int64_t silencedMs = 0;   // what is left of a silence that the store holds
    std::string silenceEnds;  // and its end as the store keeps it (a date text)
    bool sentAway = false;    // the speaker may no longer be here, as a banned player: the seat ends, the line unsaid
    bool vetted = true;       // the store could answer: a line it could not vet is not said
  };
  struct Tuning {
    int recentLines = 50;  // the newest lines that a channel keeps for whoever joins it
  };
  struct Backend {
    // Asked on the backend's thread; `done` on any thread.
    std::function<void(const std::string& playerId, const std::string& line, std::function<void(Verdict)> done)> vet;
    // Told each line as the room says it, on the room's thread.
    std::function<void(const std::string& channel, const Value& line)> said;
    // The channel's latest lines, oldest first, for a room made for it anew. On the room's thread.
    std::function<List<Value>(const std::string& channel)> recent;
    List<std::string> channels;  // that the server offers; a join to any other is refused
    Tuning tuning;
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

  Backend backend_;
  List<Value> recent_;  // `ChatInfo`s, oldest first
  int64_t lastStamp_ = 0;
};
