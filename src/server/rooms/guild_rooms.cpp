/*
 * Runs guild rooms as a lobby that hands out a room id and a lasting room per guild, tied together
 * by one shared directory from guild id to room id. A join passes the ticket check, "Ready" asks
 * the directory for the room, and the guild room then serves log and chat through the backend's
 * callbacks. Backend answers may come on another thread, so they are posted back to the room by id
 * before touching its seats. Committed guild events enter through GuildRooms::Tell, which posts
 * them to the rooms and ends the seats of departed members.
 */
#include "server/rooms/guild_rooms.h"

#include "base/text.h"
#include "core/rooms/room_protocol.h"
#include "core/rooms/room_states.h"
#include "server/calls/name_rules.h"
#include "server/rooms/room_tickets.h"

namespace {

// The guild that the ticket of a join vouches for must be the room's.
std::string RequireMember(RoomServer& server, const Dict& options, const std::string& guildId,
                          const std::function<std::string(const Dict&)>& ticketHolder) {
  const std::string playerId = ticketHolder(options);
  // An empty guildId is refused outright, so a room created without one admits nobody, even on a
  // ticket whose scope is empty too.
  if (guildId.empty() || server.Tickets().Scope(options.GetOr("ticket").ToString()) != guildId) {
    throw RoomRefusal(RoomProtocol::kJoinRefused, "Not a member of this guild");
  }
  return playerId;
}

class GuildLobbyRoom : public Room {  // [no-reflect]
 public:
  explicit GuildLobbyRoom(std::shared_ptr<GuildRooms> directory) : directory_(std::move(directory)) {
    state = New<GuildLobbyState>();
  }

  void OnCreate(const Dict& options) override { guildId_ = options.GetOr("guildId").ToString(); }

  void OnJoin(RoomSeat& seat, const Dict& options) override {
    seat.playerId =
        RequireMember(Server(), options, guildId_, [this](const Dict& joined) { return RequireTicket(joined); });
  }

  void OnMessage(RoomSeat& seat, const std::string& type, const Value&) override {
    if (type != "Ready") return;
    Send(seat, "RoomInfo", Dict{{"address", Server().Address()}, {"roomId", directory_->RoomOf(Server(), guildId_)}});
  }

 private:
  std::shared_ptr<GuildRooms> directory_;
  std::string guildId_;
};

class GuildRoom : public Room {  // [no-reflect]
 public:
  GuildRoom(std::shared_ptr<GuildRooms> directory, GuildRooms::Backend backend)
      : directory_(std::move(directory)), backend_(std::move(backend)) {
    state = New<GuildRoomState>();
  }

  const std::string& GuildId() const { return state.Cast<GuildRoomState>()->guildId; }

  void OnCreate(const Dict& options) override {
    state.Cast<GuildRoomState>()->guildId = options.GetOr("guildId").ToString();
    // Since the room outlives its last seat, its directory entry stays usable while the guild is
    // offline.
    disposeWhenEmpty = false;  // the guild keeps its room for whoever comes next
  }

  void OnJoin(RoomSeat& seat, const Dict& options) override {
    seat.playerId =
        RequireMember(Server(), options, GuildId(), [this](const Dict& joined) { return RequireTicket(joined); });
    Online(seat.playerId, true);
    const std::string room = Id();
    const std::string session = seat.sessionId;
    RoomServer* server = &Server();
    // The callback keeps ids rather than the seat, which may be gone when the logs arrive.
    // Matching by session gives them to the seat that just joined and not to the player's other
    // seats; if it has left, nothing is sent.
    backend_.logs(GuildId(), seat.playerId, [server, room, session](List<Value> logs) {
      server->Post(room, [session, logs](Room& guild) {
        for (const auto& seat : guild.Seats()) {
          if (seat->sessionId == session) static_cast<GuildRoom&>(guild).Say(*seat, "GuildLogs", Value(logs));
        }
      });
    });
  }

  void OnReconnect(RoomSeat& seat) override { Online(seat.playerId, true); }

  // A player may hold several seats: with two open, closing one keeps them online, closing the
  // second removes them. The leaving seat is left out of the search because it may still be
  // listed.
  void OnLeave(RoomSeat& seat, bool) override {
    if (!Seats().Any([&](const auto& other) { return other.get() != &seat && other->playerId == seat.playerId; }))
      Online(seat.playerId, false);
  }

  void OnMessage(RoomSeat& seat, const std::string& type, const Value& body) override {
    if (type != "GuildChat" || !body.IsText()) return;
    std::string line = ShownText(body.AsText());  // only the letters that show as themselves, as in the world chat
    // Tested after the filtering, so a line left with nothing but blanks is dropped without a
    // reply.
    if (Text::Trim(line).empty()) return;
    const std::string room = Id();
    const std::string player = seat.playerId;
    RoomServer* server = &Server();
    // Matched by player, not session, so a refusal reaches each seat the player holds by then.
    backend_.chat(GuildId(), player, line, [server, room, player](std::string refusal) {
      server->Post(room, [player, refusal](Room& guild) {
        for (const auto& seat : guild.Seats()) {
          if (seat->playerId == player) static_cast<GuildRoom&>(guild).Say(*seat, "ChatRefused", Value(refusal));
        }
      });
    });
  }

  void OnDispose() override { directory_->Forget(Id()); }

  void Logged(const Value& log) { Broadcast("GuildLog", log); }

  void Say(RoomSeat& seat, const std::string& type, const Value& body) { Send(seat, type, body); }
  void Tell(const std::string& type, const Value& body) { Broadcast(type, body); }

 private:
  void Online(const std::string& playerId, bool online) {
    auto& members = state.Cast<GuildRoomState>()->onlineMembers;
    if (!online) return void(members.Remove(playerId));
    // Keeps the existing entry when a second seat or a reconnect reports the same player.
    if (members.Contains(playerId)) return;
    const Ref<GuildUserState> member = New<GuildUserState>();
    member->objectId = playerId;
    members.Set(playerId, member);
  }

  std::shared_ptr<GuildRooms> directory_;
  GuildRooms::Backend backend_;
};

}  // namespace

std::string GuildRooms::RoomOf(RoomServer& rooms, const std::string& guildId) {
  {
    const std::lock_guard lock(mutex_);
    if (const std::string* known = rooms_.Find(guildId)) return *known;
  }
  // Created with the mutex released, so other lookups need not wait. The map is therefore checked
  // again under the lock, and the first id stored is the one every caller gets.
  const std::string made = rooms.Create("GuildRoom", {{"guildId", guildId}});
  const std::lock_guard lock(mutex_);
  if (const std::string* known = rooms_.Find(guildId)) return *known;  // another join made one meanwhile
  rooms_.Set(guildId, made);
  return made;
}

void GuildRooms::Forget(const std::string& roomId) {
  const std::lock_guard lock(mutex_);
  // Matches are gathered first because removing from the map inside the loop would disturb the
  // iteration.
  List<std::string> guilds;
  for (const auto& [guild, room] : rooms_) {
    if (room == roomId) guilds.Add(guild);
  }
  for (const std::string& guild : guilds) rooms_.Remove(guild);
}

void GuildRooms::Define(RoomServer& rooms, Backend backend) {
  // Both factories capture this one directory, so the lobby finds the rooms that guild rooms later
  // remove through Forget.
  const auto directory = std::make_shared<GuildRooms>();
  rooms.Define("GuildLobby", [directory] { return std::make_unique<GuildLobbyRoom>(directory); }, true, {"guildId"});
  rooms.Define("GuildRoom", [directory, backend] { return std::make_unique<GuildRoom>(directory, backend); }, false);
}

void GuildRooms::Tell(RoomServer& rooms, const std::string& guildId, const std::string& type, const Value& body) {
  // Goes to every guild room, and each compares its own guild id; a guild with no open room simply
  // hears nothing.
  rooms.PostAll("GuildRoom", [guildId, type, body](Room& room) {
    auto& guild = static_cast<GuildRoom&>(room);
    if (guild.GuildId() != guildId) return;
    if (type == "GuildLog") return guild.Logged(body);
    guild.Tell(type, body);
  });
  // A line of the log that ends a membership ends the seats that the membership gave, in every room of the guild,
  // once the others have heard it.
  const std::string logType = body.Get("Type").ToString();
  // Stays empty for other log lines, so no seat ends. When a member is kicked, the id comes from
  // "TargetUserId", the one removed.
  std::string gone;
  if (logType == "LeaveGuild") gone = body.Get("Msg").Get("UserId").ToString();
  if (logType == "KickGuildUser") gone = body.Get("Msg").Get("TargetUserId").ToString();
  if (type == "GuildLog" && !gone.empty()) rooms.SendAway(gone, guildId);
}
