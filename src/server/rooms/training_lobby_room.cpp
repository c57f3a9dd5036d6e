/*
 * Runs a lobby in which each player's status string is the whole state machine: a word, and after
 * a colon whom or what it concerns. OnMessage checks the words of both sides before it changes
 * either, so a late or repeated message falls through without effect. A challenge ends in CallOff,
 * by request, by timer or when a player leaves, or in Match, which opens the battle room and sends
 * both players their tickets. The house partner goes through the same messages from the client's
 * side.
 */
#include "server/rooms/training_lobby_room.h"

#include "base/json.h"
#include "core/rooms/room_protocol.h"
#include "core/rooms/room_schema.h"
#include "core/rooms/room_states.h"
#include "server/rooms/house_player.h"
#include "server/rooms/room_tickets.h"

namespace {

constexpr int64_t kPartnerThinksMs = 1'500;

// A house partner, on the lobby's thread: it takes every challenge, and when its match is made it sits down in the
// battle room through the server's bot.
class Partner : public HousePlayer {
 public:
  Partner(RoomServer& rooms, std::string id, TrainingLobbyRoom::SeatBot seatBot)
      : HousePlayer(rooms, std::move(id), New<TrainingLobbyState>()), seatBot_(std::move(seatBot)) {}

 private:
  void Heard(const Value& frame, bool synced) override {
    if (!synced) {
      if (frame.Get("message") == Value("RoomInfo") && seatBot_) {
        seatBot_(frame.Get("body").Get("roomId").ToString(), id_);
      }
      return;
    }
    const Ref<OnlineUserInfo> me = sync_.As<TrainingLobbyState>()->onlineUsers.GetOr(id_);
    if (!me) return;
    // The flag allows one answer at a time; without it, each synced frame that arrives during the
    // wait would start another timer. If the challenge is called off meanwhile, the answer still
    // goes out and the lobby ignores it.
    if (me->status.starts_with("challenged:") && !thinking_) {
      thinking_ = true;
      // The timer owns a reference, so the partner is still there when it fires.
      auto self = std::static_pointer_cast<Partner>(shared_from_this());
      rooms_.Later(kPartnerThinksMs, [self] {
        self->thinking_ = false;
        self->Send("StartPvP", "");
      });
    }
  }

  TrainingLobbyRoom::SeatBot seatBot_;
  bool thinking_ = false;
};

}  // namespace

TrainingLobbyRoom::TrainingLobbyRoom(Backend backend) : backend_(std::move(backend)) {
  state = New<TrainingLobbyState>();
}

void TrainingLobbyRoom::SeatPartner(RoomServer& rooms, const std::string& roomId, const std::string& partnerId,
                                    SeatBot seatBot) {
  std::make_shared<Partner>(rooms, partnerId, std::move(seatBot))->Join(roomId);
}

void TrainingLobbyRoom::OnCreate(const Dict& options) {
  state.Cast<TrainingLobbyState>()->channel = options.GetOr("channel", "public").ToString();
}

Ref<OnlineUserInfo> TrainingLobbyRoom::UserOf(const std::string& playerId) const {
  return state.Cast<TrainingLobbyState>()->onlineUsers.GetOr(playerId);
}

// "challenged:p1" gives "challenged". "idle" has no colon, so find gives npos and substr keeps it
// whole. A missing user gives an empty word, which matches no status.
std::string TrainingLobbyRoom::Word(const Ref<OnlineUserInfo>& user) {
  return user ? user->status.substr(0, user->status.find(':')) : "";
}

std::string TrainingLobbyRoom::Other(const Ref<OnlineUserInfo>& user) {
  const size_t colon = user ? user->status.find(':') : std::string::npos;
  return colon == std::string::npos ? "" : user->status.substr(colon + 1);
}

void TrainingLobbyRoom::OnJoin(RoomSeat& seat, const Dict& options) {
  seat.playerId = RequireTicket(options);
  // The player's newest link wins. The loop runs over a copy of the list, so a kick may change the
  // seats meanwhile.
  for (const auto& held : List<std::shared_ptr<RoomSeat>>(Seats())) {
    if (held->playerId == seat.playerId && held.get() != &seat) Kick(*held, RoomProtocol::kKicked);
  }
  auto& users = state.Cast<TrainingLobbyState>()->onlineUsers;
  // A player who is still listed keeps their entry, and with it their status and any running
  // challenge.
  if (!users.Contains(seat.playerId)) {
    const auto user = New<OnlineUserInfo>();
    user->id = seat.playerId;
    user->status = "idle";
    user->receiveChallenge = true;
    users.Set(seat.playerId, user);
  }
  const std::string player = seat.playerId;
  const std::string room = Id();
  RoomServer* server = &Server();
  // The answer may come on another thread and after the player has left, so it carries ids instead
  // of the user, goes back through Post, and looks the player up again.
  backend_.profile(player, [server, room, player](std::string json) {
    server->Post(room, [player, json](Room& lobby) {
      if (const Ref<OnlineUserInfo> user = static_cast<TrainingLobbyRoom&>(lobby).UserOf(player)) user->json = json;
    });
  });
}

void TrainingLobbyRoom::OnMessage(RoomSeat& seat, const std::string& type, const Value& body) {
  const Ref<OnlineUserInfo> me = UserOf(seat.playerId);
  if (!me) return;
  if (type == "SetReceiveChallenge") {
    me->receiveChallenge = body.ToString() == "true";
  } else if (type == "RequestPvP") {
    const Ref<OnlineUserInfo> target = UserOf(body.ToString());
    // Both must be idle, so a player is in one challenge at most and one timer for each challenger
    // is enough.
    if (!target || target == me || Word(me) != "idle" || Word(target) != "idle" || !target->receiveChallenge) return;
    // When p1 challenges p2, p1 becomes "challenging:p2" and p2 "challenged:p1". StartPvP and
    // CallOff rely on the two naming each other.
    me->status = "challenging:" + target->id;
    target->status = "challenged:" + me->id;
    const std::string challenger = me->id;
    deadlines_.Set(challenger, After(kChallengeMs, [this, challenger] { CallOff(challenger); }));
  } else if (type == "CancelRequest") {
    CallOff(me->id);
  } else if (type == "StartPvP") {
    const Ref<OnlineUserInfo> challenger = UserOf(Other(me));
    if (Word(me) != "challenged" || Word(challenger) != "challenging" || Other(challenger) != me->id) return;
    // Left running, this timer could cut short a later challenge by the same player.
    if (const int timer = deadlines_.GetOr(challenger->id)) Cancel(timer);
    deadlines_.Remove(challenger->id);
    Match(challenger, me);
  } else if (type == "Observe") {
    const std::string watched = body.ToString();
    const std::string* battle = battles_.Find(watched);
    if (!battle || Word(me) != "idle" || watched == me->id) return;
    me->status = "observe:" + Server().Address() + "," + *battle;
  } else if (type == "ToIdle") {
    // A challenge cannot be left this way: it has to go through CallOff, which also stops the
    // timer and frees the other side.
    if (Word(me) != "battle" && Word(me) != "observe") return;
    // A house partner has no screen that tells it the match is over: it is free again with its opponent.
    if (const Ref<OnlineUserInfo> other = UserOf(Other(me));
        Word(me) == "battle" && other && other->id.starts_with(kBotPrefix) && Other(other) == me->id) {
      SetIdle(other);
    }
    SetIdle(me);
  }
}

// A challenge ends: both sides are free again. Either side may call it off.
void TrainingLobbyRoom::CallOff(const std::string& playerId) {
  const Ref<OnlineUserInfo> me = UserOf(playerId);
  const std::string word = Word(me);
  if (word != "challenging" && word != "challenged") return;
  const Ref<OnlineUserInfo> other = UserOf(Other(me));
  // The timer is filed under the challenger, whichever side calls off: for p2 with "challenged:p1"
  // that is p1.
  const std::string challenger = word == "challenging" ? playerId : Other(me);
  if (const int timer = deadlines_.GetOr(challenger)) Cancel(timer);
  deadlines_.Remove(challenger);
  SetIdle(me);
  if (other && Other(other) == playerId) SetIdle(other);
}

void TrainingLobbyRoom::SetIdle(const Ref<OnlineUserInfo>& user) {
  user->status = "idle";
  user->opponentJson = "";
  // Without a battle on record, Observe finds nothing to watch for this player.
  battles_.Remove(user->id);
}

// The challenger moves first. The battle room deals the seeds once both have come with their decks.
void TrainingLobbyRoom::Match(const Ref<OnlineUserInfo>& first, const Ref<OnlineUserInfo>& second) {
  const std::string battle =
      Server().Create("PvPBattle", {{"players", List<Value>{first->id, second->id}}, {"mod", kMod}});
  for (const auto& [me, other] : {std::pair{first, second}, std::pair{second, first}}) {
    me->status = "battle:" + other->id;
    // Taken as it stands now: empty if the opponent's profile has not arrived yet, and not filled
    // in later.
    me->opponentJson = other->json;
    battles_.Set(me->id, battle);
    // The pass into the match dies with the session of the pass that brought the player here.
    const auto seat = Seats().Find([&](const auto& held) { return held->playerId == me->id && held->connected; });
    SendTo(me->id, "RoomInfo",
           Dict{{"address", Server().Address()},
                {"roomId", battle},
                {"sessionId", ""},
                {"ticket", Server().Tickets().Issue(me->id, "", seat ? seat->login : "")}});
  }
}

void TrainingLobbyRoom::SendTo(const std::string& playerId, const std::string& type, const Value& body) {
  for (const auto& seat : List<std::shared_ptr<RoomSeat>>(Seats())) {
    if (seat->playerId == playerId && seat->connected) Send(*seat, type, body);
  }
}

void TrainingLobbyRoom::OnLeave(RoomSeat& seat, bool consented) {
  // A lost link returns here, so the player's entry, status and challenge stay as they are while
  // the seat is held.
  if (!consented) return HoldSeat(seat, 20'000);
  for (const auto& held : Seats()) {
    // This is also the way out for an old link that OnJoin kicked: the player's new seat is found,
    // and their entry stays.
    if (held.get() != &seat && held->playerId == seat.playerId) return;  // still here on another link
  }
  // Must come before the entry is removed: CallOff looks the player up, and would otherwise leave
  // the opponent stuck in the challenge.
  CallOff(seat.playerId);
  battles_.Remove(seat.playerId);
  state.Cast<TrainingLobbyState>()->onlineUsers.Remove(seat.playerId);
}
