#include "server/rooms/chat_room.h"

#include "core/rooms/room_states.h"

ChatRoom::ChatRoom(NameOf nameOf) : nameOf_(std::move(nameOf)) { state = New<ChatRoomState>(); }

void ChatRoom::OnCreate(const Dict& options) {
  state.Cast<ChatRoomState>()->channel = options.GetOr("channel", "English").ToString();
  disposeWhenEmpty = false;  // the channel keeps its lines for who comes next
}

void ChatRoom::OnJoin(RoomSeat& seat, const Dict& options) {
  seat.playerId = RequireTicket(options);
  const std::string channel = state.Cast<ChatRoomState>()->channel;
  Send(seat, "ChatRoomInfo", Dict{{"channel", channel}, {"recentChats", recent_}});
  if (!nameOf_ || names_.Contains(seat.playerId)) return;
  const std::string player = seat.playerId;
  const std::string room = Id();
  RoomServer* server = &Server();
  nameOf_(player, [server, room, player](std::string name) {
    server->Post(room, [player, name](Room& chat) { static_cast<ChatRoom&>(chat).names_.Set(player, name); });
  });
}

void ChatRoom::OnMessage(RoomSeat& seat, const std::string& type, const Value& body) {
  if (type == "NicknameChanged" && nameOf_) {
    const std::string player = seat.playerId;
    const std::string room = Id();
    RoomServer* server = &Server();
    nameOf_(player, [server, room, player](std::string name) {
      server->Post(room, [player, name](Room& chat) { static_cast<ChatRoom&>(chat).names_.Set(player, name); });
    });
    return;
  }
  if (type != "ChatMsg" || !body.IsText()) return;
  std::string line = body.AsText();
  if (line.empty()) return;
  if (line.size() > kLongestLine) {
    size_t cut = kLongestLine;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // not inside a letter
    line.resize(cut);
  }
  // Each line is later than the one before it, so that a game can tell repeats by the stamp.
  lastStamp_ = std::max(lastStamp_ + 1, Now());
  const Value entry(
      Dict{{"TimeStamp", lastStamp_},
           {"Type", "UserChat"},
           {"Msg", Dict{{"Nickname", names_.GetOr(seat.playerId)}, {"Msg", line}, {"UserID", seat.playerId}}},
           {"Changes", Dict{}}});
  recent_.Add(entry);
  if (recent_.Count() > kRecentLines) recent_.RemoveAt(0);
  Broadcast("ChatMsg", entry);
}

void ChatRoom::OnLeave(RoomSeat& seat, bool consented) {
  if (!consented) HoldSeat(seat, 20'000);
}
