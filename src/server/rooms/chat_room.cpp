#include "server/rooms/chat_room.h"

#include "base/text.h"
#include "core/rooms/room_protocol.h"
#include "core/rooms/room_states.h"
#include "server/calls/name_rules.h"

ChatRoom::ChatRoom(Backend backend) : backend_(std::move(backend)) { state = New<ChatRoomState>(); }

void ChatRoom::OnCreate(const Dict& options) {
  const std::string channel = options.GetOr("channel").ToString();
  state.Cast<ChatRoomState>()->channel = channel;
  // A channel's room goes with its last player; its lines stay with the backend for whoever comes next.
  disposeWhenEmpty = true;
  if (backend_.recent && backend_.channels.Contains(channel)) recent_ = backend_.recent(channel);
}

void ChatRoom::OnJoin(RoomSeat& seat, const Dict& options) {
  seat.playerId = RequireTicket(options);
  const std::string channel = state.Cast<ChatRoomState>()->channel;
  if (!backend_.channels.Contains(channel) || options.GetOr("channel") != Value(channel))
    throw RoomRefusal(RoomProtocol::kJoinRefused, "The server offers no such channel");
  Send(seat, "ChatRoomInfo", Dict{{"channel", channel}, {"recentChats", recent_}});
}

// A game's "NicknameChanged" and whatever else it sends are not taken: the store tells each line's name.
void ChatRoom::OnMessage(RoomSeat& seat, const std::string& type, const Value& body) {
  if (type != "ChatMsg" || !body.IsText()) return;
  std::string line = ShownText(body.AsText());
  if (Text::Trim(line).empty()) return;
  const std::string player = seat.playerId;
  const std::string room = Id();
  RoomServer* server = &Server();
  backend_.vet(player, line, [server, room, player, line](Verdict verdict) {
    server->Post(room,
                 [player, line, verdict](Room& chat) { static_cast<ChatRoom&>(chat).Vetted(player, line, verdict); });
  });
}

void ChatRoom::Vetted(const std::string& player, const std::string& line, const Verdict& verdict) {
  if (verdict.sentAway) {
    for (const auto& seat : List<std::shared_ptr<RoomSeat>>(Seats())) {
      if (seat->playerId == player) Kick(*seat, RoomProtocol::kKicked);
    }
    return;
  }
  if (!verdict.vetted) return;
  if (verdict.silencedMs > 0) return RefuseSilenced(player, verdict.silenceEnds);

  // Each line is later than the one before it, so that a game can tell repeats by the stamp. The stamp is of the
  // server's clock, by which the game tells how long ago a line was said: the room's own clock keeps the wall's
  // pace for its silences, and a server whose clock was set for a test told a line just said as an hour old.
  const int64_t said = static_cast<int64_t>((DateTime::UtcNow() - DateTime::UnixEpoch()).TotalMilliseconds());
  lastStamp_ = std::max(lastStamp_ + 1, said);
  const Value entry(Dict{{"TimeStamp", lastStamp_},
                         {"Type", "UserChat"},
                         {"Msg", Dict{{"UserId", player}, {"Nick", verdict.name}, {"Msg", line}}},
                         {"Changes", Dict{}}});
  if (backend_.said) backend_.said(state.Cast<ChatRoomState>()->channel, entry);
  recent_.Add(entry);
  while (!recent_.Empty() && recent_.Count() > backend_.tuning.recentLines) recent_.RemoveAt(0);
  Broadcast("ChatMsg", entry);
}

void ChatRoom::Tell(const std::string& player, const std::string& type, const std::string& body) {
  for (const auto& seat : List<std::shared_ptr<RoomSeat>>(Seats())) {
    if (seat->playerId == player && seat->connected) Send(*seat, type, body);
  }
}

// The game counts the refusal's text down to the silence's end, so it hears the end first.
void ChatRoom::RefuseSilenced(const std::string& player, const std::string& silenceEnds) {
  if (!silenceEnds.empty()) Tell(player, "ChatSilenceUpdated", silenceEnds);
  Tell(player, "ChatRefused", "MSG_CHAT_SILENCE");
}

void ChatRoom::OnLeave(RoomSeat& seat, bool consented) {
  if (!consented) HoldSeat(seat, 20'000);
}
