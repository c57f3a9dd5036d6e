#include "server/rooms/pvp_battle_room.h"

#include "base/json.h"
#include "battle/engine/gm_pvp.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/engine/pvp_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/endless_rule_error.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "core/rooms/room_protocol.h"
#include "core/rooms/room_states.h"
#include "data/player/user_info.h"
#include "server/calls/battle_road.h"

namespace {

using Code = PvPMaster::EPvPMessage;

bool Holds(const Ref<PvPMaster::PvPMessage>& node, Code code) {
  return node->msg == code || node->children.Any([code](const auto& child) { return Holds(child, code); });
}

// A field that a game may leave out reads as 0 or false; one of another kind too.
int IntOf(const Value& value) { return value.IsNumber() ? value.To<int>() : 0; }
bool FlagOf(const Value& value) { return value.IsBool() && value.As<bool>(); }

// The fields of an action as a game sends it, found in one walk over its entries: a field left out reads as none.
struct SentAction {
  const Value* index = &kNone;
  const Value* action = &kNone;
  const Value* user = &kNone;
  const Value* param1 = &kNone;
  const Value* param2 = &kNone;
  const Value* extraBool = &kNone;
  const Value* param3 = &kNone;
  static inline const Value kNone{};
};

SentAction FieldsOf(const Dict& sent) {
  using namespace std::string_view_literals;
  SentAction fields;
  for (const auto& [key, value] : sent.Items()) {
    const std::string_view name = key;
    if (name == "Index"sv) {
      fields.index = &value;
    } else if (name == "Action"sv) {
      fields.action = &value;
    } else if (name == "UserId"sv) {
      fields.user = &value;
    } else if (name == "Param1"sv) {
      fields.param1 = &value;
    } else if (name == "Param2"sv) {
      fields.param2 = &value;
    } else if (name == "ExtraBool"sv) {
      fields.extraBool = &value;
    } else if (name == "Param3"sv) {
      fields.param3 = &value;
    }
  }
  return fields;
}

Ref<GMPvP> MakeEngine(const std::string& mod, const Ref<BattleSeed>& seed) {
  return MakePvPEngine(mod, GameMaster::GenerateBattleStatus(seed));
}

}  // namespace

PvPBattleRoom::PvPBattleRoom(Recorder recorder, Seater seater, Dealer dealer, Keeper keeper)
    : recorder_(std::move(recorder)),
      keeper_(std::move(keeper)),
      seater_(std::move(seater)),
      dealer_(std::move(dealer)) {
  state = New<BattleRoomState>();
  match_ = state.Cast<BattleRoomState>();
  // The seeds are set once, and the list of actions only grows: the patch after each move looks at its new end alone.
  Settle(&BattleRoomState::seedObjectJson);
  Settle(&BattleRoomState::userActions);
}

PvPBattleRoom::~PvPBattleRoom() = default;

// Asked several times a move: the state is cast to its record once, and again only if it were replaced.
const Ref<BattleRoomState>& PvPBattleRoom::Match() const {
  if (static_cast<const Object*>(match_.Get()) != state.Get()) match_ = state.Cast<BattleRoomState>();
  return match_;
}

const BattleRoomState& PvPBattleRoom::MatchState() const { return *Match(); }

void PvPBattleRoom::OnCreate(const Dict& options) {
  if (const Value turn = options.GetOr("turnMs"); turn.IsNumber())
    turnMs_ = std::clamp<int64_t>(turn.To<int64_t>(), 100, kTurnMs);
  battle_ = options.GetOr("battle").ToString();
  const Ref<BattleRoomState> match = Match();
  match->status = "waiting";
  if (options.Contains("restore")) {
    TakeSeeds(ParseJson(options.GetOr("restore").ToString()).Get("seeds").ToString());
  } else if (options.Contains("seeds")) {
    TakeSeeds(options.GetOr("seeds").ToString());
  } else {
    const Value players = options.GetOr("players");
    if (!dealer_ || !players.IsList() || players.AsList().Count() != 2)
      throw ArgumentError("A match needs the seeds of two players, or the two players and a dealer");
    mod_ = options.GetOr("mod").ToString();
    for (const Value& id : players.AsList()) dealFor_.Add(id.ToString());
  }
  for (const std::string& id : dealFor_) {
    const auto player = New<PlayerState>();
    player->objectId = id;
    player->status = "waiting";
    match->players.Set(id, player);
  }
  for (const auto& [id, player] : match->players)
    player->battleSettingIndex = static_cast<float>(IntOf(options.GetOr("settingIndex:" + id)));
  disposeWhenEmpty = false;  // a player may still be on the way; the room ends with the match
  // The heartbeat may come with a move's patch shortly before its time: one send to each seat where it took two.
  Every(kHeartBeatMs, [this] { Broadcast("HeartBeat", Dict{{"currentTime", Now()}}); }, true);
  Every(std::min<int64_t>(kHeartBeatMs, turnMs_ / 2), [this] { CheckDeadlines(); });
  if (options.Contains("restore")) {
    const int64_t holdMs = options.GetOr("holdMs").IsNumber() ? options.GetOr("holdMs").To<int64_t>() : kReconnectMs;
    return Restore(ParseJson(options.GetOr("restore").ToString()), holdMs);
  }
  After(kArrivalMs, [this] {
    if (Match()->status != "waiting" || starting_) return;
    const List<std::string> came = ready_;
    if (came.Count() == 1) return Finish({came[0], OpponentOf(came[0]), true, "PVP_END_NEVER_CAME"});
    Finish({"", "", true, "PVP_END_NOBODY_CAME"});
  });
}

// Both engines, from both seeds, which everyone sees: the games build their boards from them.
void PvPBattleRoom::TakeSeeds(const std::string& seeds) {
  const auto packet = Util::DeserializeJson<PvPInfoPacket>(seeds);
  if (!packet || packet->BattleSeeds.Count() != 2) throw ArgumentError("A match needs the seeds of two players");
  const Ref<GMPvP> first = MakeEngine(packet->GameMod, packet->BattleSeeds[0]);
  const Ref<GMPvP> second = MakeEngine(packet->GameMod, packet->BattleSeeds[1]);
  // No screen watches the referee: its engines leave out of their messages what only a screen reads, as a replay's do.
  first->StayUnwatched();
  second->StayUnwatched();
  referee_ = New<PvPMaster>();
  referee_->Init(first, second);
  mod_ = packet->GameMod;
  const Ref<BattleRoomState> match = Match();
  match->seedObjectJson = seeds;
  seedsKept_ = false;
  keptRest_.clear();
  keptHead_.clear();
  Changed(&BattleRoomState::seedObjectJson);  // a dealt match's come after its room was sent
  for (const Ref<BattleSeed>& seed : packet->BattleSeeds) {
    if (match->players.Contains(seed->userInfo->objectId)) continue;  // came before the deal
    const auto player = New<PlayerState>();
    player->objectId = seed->userInfo->objectId;
    player->status = "waiting";
    match->players.Set(player->objectId, player);
  }
}

// A match dealt at the joins plays the deck that each player brings to the room, which may not be the one chosen
// when the match was made. A later join of the same player, before the deal, brings the deck that counts.
void PvPBattleRoom::DealWhenBothCame(const RoomSeat& seat, const Dict& options) {
  if (dealFor_.Empty() || dealing_) return;
  const Value deck = options.GetOr("settingIndex");
  decks_.Set(seat.playerId, deck.IsNumber() ? deck.To<int>() : -1);
  Match()->players[seat.playerId]->battleSettingIndex = static_cast<float>(decks_[seat.playerId]);
  if (decks_.Count() < 2) return;
  dealing_ = true;
  RoomServer* server = &Server();
  const std::string room = Id();
  dealer_(mod_, dealFor_[0], decks_[dealFor_[0]], dealFor_[1], decks_[dealFor_[1]], [server, room](Deal deal) {
    server->Post(room, [deal](Room& battle) { static_cast<PvPBattleRoom&>(battle).Dealt(deal); });
  });
}

// A deck turned down is told to its player, and the match ends before it began.
void PvPBattleRoom::Dealt(const Deal& deal) {
  if (over_) return;
  if (!deal.seeds.empty()) {
    try {
      TakeSeeds(deal.seeds);
    } catch (const std::exception& error) {
      Log::Error("PvP room {0}: the dealt seeds do not make a match: {1}", Id(), error.what());
      return Finish({"", "", true, "PVP_END_NOT_STARTED"});
    }
    if (ready_.Count() == 2) StartOnceKept();
    return;
  }
  for (const auto& seat : List<std::shared_ptr<RoomSeat>>(Seats())) {
    if (seat->playerId == deal.refused && !seat->observer && seat->connected)
      Send(*seat, "Toast", Dict{{"msg", deal.refusal}, {"param", ""}});
  }
  Finish({"", "", true, "PVP_END_NOT_STARTED"});
}

// The match as it stood when the server stopped: both starts again, then every action that was taken, in order, on
// fresh engines, so that the list is the one the games hold. Each player's seat waits for their session.
void PvPBattleRoom::Restore(const Value& record, int64_t holdMs) {
  restored_ = true;
  restoring_ = true;
  if (const Value turn = record.Get("turnMs"); turn.IsNumber())
    turnMs_ = std::clamp<int64_t>(turn.To<int64_t>(), 100, kTurnMs);
  if (const Value battle = record.Get("battle"); battle.IsText()) battle_ = battle.AsText();
  const Ref<BattleRoomState> match = Match();
  match->joinedAt = Now();
  for (const auto& [id, player] : match->players) ready_.Add(id);
  Start();
  const Value actions = record.Get("actions");
  const List<Value>& taken = actions.AsList();
  for (int i = match->userActions.Count(); i < taken.Count() && !over_; ++i) {
    const List<Value>& wire = taken[i].AsList();
    const auto action = New<UserAction>(wire[1].ToString(), IntOf(wire[2]), IntOf(wire[3]));
    action->UserId = wire[0].ToString();
    action->ExtraBool = FlagOf(wire[4]);
    action->Param3 = IntOf(wire[5]);
    if (!Play(action)) {
      Log::Error("PvP room {0}: the kept match does not play again at action {1}", Id(), i);
      return Finish({"", "", true, "PVP_END_INTERRUPTED"});
    }
  }
  restoring_ = false;
  if (over_) return;
  const Value sessions = record.Get("sessions");
  for (const auto& [id, session] : sessions.AsMap()) {
    if (!match->players.Contains(id)) continue;
    AwaitSeat(id, session.ToString(), holdMs);
    match->players[id]->status = "disconnected";
    if (seater_) seater_(id, Id(), session.ToString(), mod_);
  }
  Log::Info("PvP room {0}: the match goes on from action {1}", Id(), match->userActions.Count());
  Keep();
}

// What a server that restarts needs of the match, once both are ready: given to the keeper when it changed. The
// record is written as the JSON writer writes {"mod", "turnMs", a duel's "battle", "sessions", "actions"}, straight
// from the room's own fields: it is looked at after every move and every look at the clock.
bool PvPBattleRoom::Keep(std::function<void()> written) {
  if (!keeper_.keep || over_ || restoring_ || !referee_) return false;
  if (Match()->status != "playing" && !(starting_ && Match()->status == "waiting")) return false;
  std::string head = "{\"mod\":";
  AppendJsonText(head, mod_);
  head.append(",\"turnMs\":").append(std::to_string(turnMs_));
  if (!battle_.empty()) {
    head.append(",\"battle\":");
    AppendJsonText(head, battle_);
  }
  head.append(",\"sessions\":{");
  // Each player's session once, where their first seat stands, with their last seat's session, as a map set seat by
  // seat keeps it.
  const auto& seats = Seats().Items();
  const auto counts = [&](const RoomSeat& seat) { return !seat.observer && Match()->players.Contains(seat.playerId); };
  bool first = true;
  for (size_t i = 0; i < seats.size(); ++i) {
    if (!counts(*seats[i])) continue;
    const std::string& id = seats[i]->playerId;
    const auto sameId = [&](const auto& seat) { return counts(*seat) && seat->playerId == id; };
    if (std::any_of(seats.begin(), seats.begin() + static_cast<std::ptrdiff_t>(i), sameId)) continue;
    const auto last = std::find_if(seats.rbegin(), seats.rend(), sameId);
    if (!std::exchange(first, false)) head.push_back(',');
    AppendJsonText(head, id);
    head.push_back(':');
    AppendJsonText(head, (*last)->sessionId);
  }
  head.push_back('}');
  // The list of actions only grows at its end, each action staying as it was taken: each is written out once.
  const List<Ref<UserActionPvp>>& taken = Match()->userActions;
  const bool shrank = taken.Count() < keptActionCount_;
  if (shrank) {
    keptActions_.clear();
    keptActionCount_ = 0;
  }
  for (int i = keptActionCount_; i < taken.Count(); ++i) {
    const UserActionPvp& action = *taken[i];
    if (i > 0) keptActions_ += ',';
    keptActions_ += '[';
    AppendJsonText(keptActions_, action.UserId);
    keptActions_ += ',';
    AppendJsonText(keptActions_, action.Action);
    keptActions_.append(",").append(std::to_string(action.Param1)).append(",").append(std::to_string(action.Param2));
    keptActions_.append(action.ExtraBool ? ",true," : ",false,").append(std::to_string(action.Param3)).append("]");
  }
  keptActionCount_ = taken.Count();
  // The same head and the same actions make the same record: mostly nothing changed since a look at the clock.
  if (!shrank && taken.Count() == keptGiven_ && head == keptHead_) return false;
  std::string rest;
  rest.reserve(head.size() + keptActions_.size() + 16);
  rest.append(head).append(",\"actions\":[").append(keptActions_).append("]}");
  keptHead_ = std::move(head);
  keptGiven_ = taken.Count();
  if (rest == keptRest_) return false;
  keptRest_ = std::move(rest);
  static const std::string kNoSeeds;
  keeper_.keep(Id(), keptRest_, std::exchange(seedsKept_, true) ? kNoSeeds : Match()->seedObjectJson,
               std::move(written));
  return true;
}

void PvPBattleRoom::CameBack(const std::string& playerId) {
  if (restored_ && !cameBack_.Contains(playerId)) cameBack_.Add(playerId);
}

void PvPBattleRoom::OnJoin(RoomSeat& seat, const Dict& options) {
  seat.playerId = RequireTicket(options);
  const Ref<BattleRoomState> match = Match();
  if (!match->players.Contains(seat.playerId) || FlagOf(options.GetOr("observe"))) {
    seat.observer = true;  // anyone with a ticket may watch
    return;
  }
  // A second device of the same player takes the seat over.
  for (const auto& held : List<std::shared_ptr<RoomSeat>>(Seats())) {
    if (held->playerId == seat.playerId && !held->observer) Kick(*held, RoomProtocol::kKicked);
  }
  if (match->joinedAt == 0) match->joinedAt = Now();
  if (match->status == "waiting") match->players[seat.playerId]->status = "joined";
  if (match->status == "playing") match->players[seat.playerId]->status = "playing";  // back in a match made again
  CameBack(seat.playerId);
  if (seater_ && !over_) seater_(seat.playerId, Id(), seat.sessionId, mod_);
  DealWhenBothCame(seat, options);
  After(0, [this] { Keep(); });  // the new session, once the seat is the room's
}

void PvPBattleRoom::OnMessage(RoomSeat& seat, const std::string& type, const Value& body) {
  if (seat.observer) return;  // a watcher has no say in the match
  const Ref<BattleRoomState>& match = Match();
  if (type == "UserActions") {
    TakeActions(seat, body);
    Keep();
  } else if (type == "PvPCommand") {
    const std::string action = body.Get("Action").ToString();
    if (action == "Ready") {
      Ready(seat.playerId);
    } else if (action == "PlayerWin" && referee_ && body.Get("Param").ToString() != referee_->winner) {
      // Each game tells the win it played; the room has its own, and only notes a game that saw another.
      Log::Warning("PvP room {0}: {1} claims a win for {2}", Id(), seat.playerId, body.Get("Param").ToString());
    }
  } else if (type == "TimeoutMessage") {
    CheckDeadlines();  // a game's word that a deadline passed is only a reason to look at the clock
  } else if (type == "PressState") {
    match->players[seat.playerId]->pressState = IntOf(body);
  } else if (type == "PvPViewerMessages" || type == "AllViewerEvents") {
    KeepViewerEvents(seat.playerId, body);
  }
}

// A game sends the moments it saw, some twice (by two ways, and again after it replayed the match). The room keeps each
// once, and only those of an action it has taken or of the next, about one of the two players: what a game can make
// it keep grows with the match, not with what the game sends.
void PvPBattleRoom::KeepViewerEvents(const std::string& playerId, const Value& body) {
  static const List<std::string> kTypes = {"StartPlayerTurn",     "PlayerTurnEnd",       "MonsterPopupOpen",
                                           "NextMonsterSelected", "NextMonsterMulligan", "UseSwapChance"};
  if (!body.IsList()) return;
  const Ref<BattleRoomState> match = Match();
  for (const Value& event : body.AsList()) {
    if (!event.IsMap()) continue;
    const std::string type = event.Get("Type").ToString();
    const std::string target = event.Get("Target").ToString();
    const Value action = event.Get("UserActionIndex");
    if (!kTypes.Contains(type) || !match->players.Contains(target) || !action.IsNumber()) continue;
    const int64_t index = action.To<int64_t>();
    if (index < 0 || index > match->userActions.Count()) continue;
    if (!viewerEventKeys_.insert(Format("{0}/{1}/{2}/{3}", playerId, type, target, index)).second) continue;
    viewerEvents_.Add(event);
  }
}

void PvPBattleRoom::OnLeave(RoomSeat& seat, bool consented) {
  if (seat.observer || over_) return;
  const Ref<BattleRoomState> match = Match();
  if (!consented) {
    HoldSeat(seat, kReconnectMs);
    match->players[seat.playerId]->status = "disconnected";
    return;
  }
  // Quitting, or a lost connection that did not come back: the match is lost. A match that the server stopped counts
  // for nobody when the other player has not come back to it either; one who has, and is only away for the moment,
  // wins it as in any match.
  if (restored_ && !cameBack_.Contains(OpponentOf(seat.playerId))) return Finish({"", "", true, "PVP_END_INTERRUPTED"});
  if (match->status == "playing" || match->status == "waiting") {
    Finish({OpponentOf(seat.playerId), seat.playerId, true, "PVP_END_LEFT"});
  }
}

void PvPBattleRoom::OnReconnect(RoomSeat& seat) {
  if (seat.observer || over_) return;
  const Ref<BattleRoomState> match = Match();
  match->players[seat.playerId]->status = match->status == "playing" ? "playing" : "joined";
  CameBack(seat.playerId);
}

void PvPBattleRoom::Forfeit(const std::string& playerId) {
  if (over_ || !Match()->players.Contains(playerId)) return;
  Finish({OpponentOf(playerId), playerId, true, "PVP_END_GAVE_UP"});
}

std::string PvPBattleRoom::OpponentOf(const std::string& playerId) const {
  for (const auto& [id, player] : Match()->players) {
    if (id != playerId) return id;
  }
  return "";
}

void PvPBattleRoom::Ready(const std::string& playerId) {
  if (Match()->status != "waiting" || ready_.Contains(playerId)) return;
  ready_.Add(playerId);
  Match()->players[playerId]->status = "ready";
  if (ready_.Count() == 2 && referee_) StartOnceKept();  // a bot says it before the deal
}

// The games are shown the start only once the match's seeds and sessions are on the disk: a stop after that makes the
// match again from its start at least, whatever moves the writer had not yet written. A server that restarts makes a
// match kept before any action again as one that starts.
void PvPBattleRoom::StartOnceKept() {
  if (!keeper_.keep) return Start();
  if (std::exchange(starting_, true)) return;
  RoomServer* server = &Server();
  const bool handed =
      Keep([server, room = Id()] { server->Post(room, [](Room& own) { static_cast<PvPBattleRoom&>(own).Start(); }); });
  if (!handed) Start();
}

// Both engines start on the room's word, the first player's first, so that the list holds the start for everyone.
void PvPBattleRoom::Start() {
  const Ref<BattleRoomState> match = Match();
  if (over_ || match->status != "waiting") return;  // a leave while the start was being kept ended it
  match->startedAt = Now();
  match->status = "playing";
  for (const auto& [id, player] : match->players) player->status = "playing";
  for (const Ref<GMPvP>& engine : {referee_->master1, referee_->master2}) {
    const auto start = New<UserAction>("GameStart");
    start->UserId = engine->User()->objectId;
    if (!Play(start)) return Finish({"", "", true, "PVP_END_NOT_STARTED"});
  }
  Keep();
}

void PvPBattleRoom::TakeActions(const RoomSeat& seat, const Value& body) {
  if (!body.IsList() || Match()->status != "playing") return;
  // Mostly one action, taken as it came; several are put in the order of their places first.
  const List<Value>* sent = &body.AsList();
  List<Value> sorted;
  if (sent->Count() > 1) {
    sorted = *sent;
    sorted.RemoveAll([](const Value& each) { return !each.IsMap(); });
    sorted.SortBy([](const Value& each) { return IntOf(each.Get("Index")); });
    sent = &sorted;
  }
  for (const Value& each : *sent) {
    if (over_) return;
    if (!each.IsMap()) continue;
    const SentAction sentAction = FieldsOf(each.AsMap());
    const int index = IntOf(*sentAction.index);
    if (index != Match()->userActions.Count()) continue;  // already placed, or not yet: the game sends it again
    const std::string verb = sentAction.action->ToString();
    if (const Value& user = *sentAction.user;
        user.IsText() ? user.AsText() != seat.playerId : user.ToString() != seat.playerId) {
      Log::Warning("PvP room {0}: {1} sent an action in the name of {2}", Id(), seat.playerId, user.ToString());
      continue;
    }
    const auto action = New<UserAction>(verb, IntOf(*sentAction.param1), IntOf(*sentAction.param2));
    action->UserId = seat.playerId;  // the sender, as the connection proves it
    action->ExtraBool = FlagOf(*sentAction.extraBool);
    action->Param3 = IntOf(*sentAction.param3);
    // The room plays the start and the passes of turns that ran out itself; a player's end of the match is only
    // their own loss. What no honest game sends is refused by the rule that the server's replays follow.
    List<int> noContinues;
    if (const auto forgery = FindForgery(*referee_->EngineOf(seat.playerId), *action, noContinues)) {
      Log::Warning("PvP room {0}: {1} sent {2}: {3}", Id(), seat.playerId, verb, *forgery);
      continue;
    }
    if (!Play(action)) break;  // out of turn, or refused: what follows it cannot be in order either
    // A move ends the player's turns that ran out in a row. Mostly none did, and the count is not looked up.
    if (ranOut_ > 0) {
      if (int* inRow = timeouts_.Find(seat.playerId); inRow && *inRow > 0) {
        *inRow = 0;
        --ranOut_;
      }
    }
  }
}

bool PvPBattleRoom::Play(const Ref<UserAction>& action) {
  if (over_ || referee_->gameover) return false;
  Ref<PvPMaster::PvPMessage> answer;
  try {
    answer = referee_->Action(action);
  } catch (const EndlessRuleError& error) {
    // The engines stopped a chain of effects that went round in circles: every game replays it to the same point.
    Log::Warning("PvP room {0}: {1}", Id(), error.what());
    answer = New<PvPMaster::PvPMessage>();
  } catch (const std::exception& error) {
    Log::Error("PvP room {0}: the engines failed on {1}: {2}", Id(), action->Action, error.what());
    return false;
  }
  if (!answer) return false;

  const Ref<BattleRoomState>& match = Match();
  const auto taken = New<UserActionPvp>();
  taken->UserId = action->UserId;
  taken->Action = action->Action;
  taken->Param1 = action->Param1;
  taken->Param2 = action->Param2;
  taken->ExtraBool = action->ExtraBool;
  taken->Param3 = action->Param3;
  match->userActions.Add(taken);

  // The deadlines: a new turn gets its full time, an open choice its own.
  // The players as they lie: a walk of the map copies each entry, its id among it.
  match->players[action->UserId]->popupTimeLimit = Holds(answer, Code::PopupOpen) ? Now() + kPopupMs : 0;
  const std::string& turn = referee_->currentTurn;
  if (turn != turnHolder_) {
    turnHolder_ = turn;
    for (const auto& [id, player] : match->players.Items()) player->actionTimeLimit = id == turn ? Now() + turnMs_ : 0;
  }
  if (referee_->gameover) Finish({referee_->winner, referee_->loser, false, ""});
  return true;
}

// On the room's clock alone. A turn that ran out passes; a choice that ran out takes the first offer; the third turn
// in a row that a player lets run out loses the match.
void PvPBattleRoom::CheckDeadlines() {
  const Ref<BattleRoomState> match = Match();
  if (match->status != "playing" || over_) return;
  const int64_t now = Now();
  const auto choiceRanOut = [&](const PlayerState& player) {
    return player.popupTimeLimit > 0 && now > player.popupTimeLimit;
  };
  const auto turnRanOut = [&](const std::string& id, const PlayerState& player) {
    return id == referee_->currentTurn && player.actionTimeLimit > 0 && now > player.actionTimeLimit;
  };
  // Mostly nothing ran out, and the players are not copied to be looked at: only a pass or a pick changes them.
  if (std::ranges::none_of(match->players.Items(), [&](const auto& entry) {
        return choiceRanOut(*entry.second) || turnRanOut(entry.first, *entry.second);
      })) {
    Keep();
    return;
  }
  for (const auto& [id, player] : Map<std::string, Ref<PlayerState>>(match->players)) {
    if (choiceRanOut(*player)) {
      player->popupTimeLimit = 0;
      if (const auto& box = referee_->EngineOf(id)->battleStatus->currentPopupBox;
          box && box.Is<IGPB_NextMonsterPopup>()) {
        const auto pick = New<UserAction>("NextMonsterSelect", 0, box->ID);
        pick->UserId = id;
        Play(pick);
      }
    }
    if (!turnRanOut(id, *player)) continue;
    const int inRow = timeouts_.GetOr(id) + 1;
    timeouts_.Set(id, inRow);
    if (inRow == 1) ++ranOut_;
    if (inRow >= kTimeoutsToLose) return Finish({OpponentOf(id), id, true, "PVP_END_TURNS_RAN_OUT"});
    const auto pass = New<UserAction>("PassMyTurn");
    pass->UserId = id;
    turnHolder_.clear();  // the next turn gets its full time, also when it is the same player's again
    if (!Play(pass)) player->actionTimeLimit = now + turnMs_;  // the engine holds the turn: it waits another round
  }
  Keep();
}

void PvPBattleRoom::Finish(PvPVerdict verdict) {
  if (over_) return;
  Keep();  // the last move, before the match is over: a stop before its end is written plays on from it
  over_ = true;
  verdict.mod = mod_;
  verdict.match = Id();
  verdict.battle = battle_;
  for (const auto& [id, player] : Match()->players) player->actionTimeLimit = player->popupTimeLimit = 0;
  if (!keeper_.conclude) return Concluded(verdict);
  RoomServer* server = &Server();
  keeper_.conclude(Id(), verdict.winner.empty() ? "" : verdict.ToJson(), [server, room = Id(), verdict] {
    server->Post(room, [verdict](Room& own) { static_cast<PvPBattleRoom&>(own).Concluded(verdict); });
  });
}

// The verdict is kept where a server that stops finds it, and the end can be shown: the match is forgotten, and the
// verdict goes on to be recorded, once, and then to the games.
void PvPBattleRoom::Concluded(const PvPVerdict& verdict) {
  if (seater_) {
    for (const auto& [id, player] : Match()->players) seater_(id, "", "", mod_);  // no seat is left to take back
  }
  const Ref<BattleRoomState> match = Match();
  match->status = "finished";
  Log::Info("PvP room {0}: {1} won over {2}{3}", Id(), verdict.winner, verdict.loser,
            verdict.abnormal ? " (" + verdict.reason + ")" : "");
  const auto publish = [this, verdict](Value resultUserInfos) {
    Dict result{{"Winner", verdict.winner},
                {"ResultUserInfos", resultUserInfos.IsList() ? resultUserInfos : Value(List<Value>())},
                {"AbnormalFinish", verdict.abnormal},
                {"Error", verdict.abnormal ? verdict.reason : ""}};
    Match()->resultInfoJson = ToJson(Value(result));
    After(kReconnectMs, [this] { Dispose(); });  // time to read the result, also for a player on the way back
  };
  if (!recorder_ || verdict.winner.empty()) return publish(Value());
  Keeper keeper = keeper_;
  recorder_(verdict, [server = &Server(), room = Id(), keeper, publish](Value infos, bool written) {
    // A verdict not written in full stays kept, and the next start writes what is missing.
    if (written && keeper.recorded) keeper.recorded(room);
    server->Post(room, [publish, infos](Room&) { publish(infos); });
  });
}

std::string PvPVerdict::ToJson() const {
  return ::ToJson(Value(Dict{{"winner", winner},
                             {"loser", loser},
                             {"abnormal", abnormal},
                             {"reason", reason},
                             {"mod", mod},
                             {"match", match},
                             {"battle", battle}}));
}

PvPVerdict PvPVerdict::FromJson(const std::string& json) {
  const Value read = ParseJson(json);
  return {.winner = read.Get("winner").ToString(),
          .loser = read.Get("loser").ToString(),
          .abnormal = read.Get("abnormal").IsBool() && read.Get("abnormal").As<bool>(),
          .reason = read.Get("reason").ToString(),
          .mod = read.Get("mod").ToString(),
          .match = read.Get("match").ToString(),
          .battle = read.Get("battle").ToString()};
}
