#include "server/rooms/guild_battle_room.h"

#include "base/json.h"
#include "base/text.h"
#include "battle/engine/battle_bots.h"
#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "core/backend_protocol.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core/rooms/room_protocol.h"
#include "server/accounts/secrets.h"
#include "server/calls/battle_road.h"
#include "server/rooms/room_tickets.h"

namespace {

DateTime ServerNow() { return DateTime::UtcNow(); }

struct OpenMatch {
  std::shared_ptr<GuildBattleMatch> match;
  List<std::string> rooms;  // by side
};

// The open matches, which both rooms of a match and the duels' verdicts find by id.
struct Registry {
  std::mutex mutex;
  Map<std::string, OpenMatch> matches;
  Map<std::string, std::string> duellists;  // player -> match, while a duel is dealt or fought
  struct LateDuel {
    std::string winner, loser;
    std::function<void()> counted;
    std::string duel;  // its room
  };
  Map<std::string, List<LateDuel>> lateDuels;  // by match: duels decided while it was not open

  static Registry& Get() {
    static Registry registry;
    return registry;
  }
};

bool IntOf(const Value& value, int& out) {
  if (!value.IsNumber()) return false;
  out = value.To<int>();
  return true;
}

// What the game sends as a map may also come as a record's list of fields; only the map is read.
std::string TextOf(const Value& body, const char* key) {
  return body.IsMap() && body.Get(key).IsText() ? body.Get(key).AsText() : "";
}

class GuildBattleRoom : public Room {  // [no-reflect]
 public:
  explicit GuildBattleRoom(std::shared_ptr<GuildBattles::Backend> backend) : backend_(std::move(backend)) {
    state = New<GuildBattleState>();
  }

  // Runs a move on the match under its lock, then shows both guilds what it changed and tells them its news.
  template <class F>
  auto Act(F&& work) {
    using Result = decltype(work(*match_));
    List<std::pair<std::string, Value>> news;
    if constexpr (std::is_void_v<Result>) {
      {
        const std::lock_guard lock(match_->mutex);
        work(*match_);
        state = match_->Project(side_);
        news = match_->TakeNews();
      }
      TellSibling(news);
    } else {
      Result result;
      {
        const std::lock_guard lock(match_->mutex);
        result = work(*match_);
        state = match_->Project(side_);
        news = match_->TakeNews();
      }
      TellSibling(news);
      return result;
    }
  }

  void OnCreate(const Dict& options) override {
    matchId_ = options.GetOr("matchId").ToString();
    side_ = options.GetOr("side").To<int>();
    {
      Registry& registry = Registry::Get();
      const std::lock_guard lock(registry.mutex);
      const OpenMatch* open = registry.matches.Find(matchId_);
      if (!open) throw ArgumentError("No such guild battle");
      match_ = open->match;
    }
    disposeWhenEmpty = false;  // the battle runs whoever is there
    Refresh();
    if (side_ == 0) Every(GuildBattles::kTickMs, [this] { Tick(); });
    const GuildBattleSetup::Side& own = match_->Setup().sides[side_];
    const int64_t untilStart = static_cast<int64_t>((match_->Setup().start - ServerNow()).TotalMilliseconds());
    if (own.house && backend_->seatHouse) {
      After(std::max<int64_t>(0, untilStart) + 500,
            [this] { backend_->seatHouse(Id(), match_->Setup().sides[side_]); });
    }
    const int64_t lasts = static_cast<int64_t>((match_->Setup().end - ServerNow()).TotalMilliseconds());
    After(std::max<int64_t>(0, lasts) + 10 * 60'000, [this] { Close(); });  // the result stays readable a while
  }

  void OnJoin(RoomSeat& seat, const Dict& options) override {
    seat.playerId = RequireTicket(options);
    const GuildBattleSetup::Side& own = match_->Setup().sides[side_];
    if (Server().Tickets().Scope(options.GetOr("ticket").ToString()) != own.guildId) {
      throw RoomRefusal(RoomProtocol::kNotMember, "GUILD_USER_MISMATCH");
    }
    if (ServerNow() < match_->Setup().start) throw RoomRefusal(RoomProtocol::kJoinRefused, "The battle has not begun");
    const Value preview = options.GetOr("isPreview");
    if (preview.IsBool() && preview.As<bool>()) {
      seat.observer = true;
      return;
    }
    Act([&](GuildBattleMatch& match) { match.Enter(seat.playerId, own.guildId, ServerNow()); });
  }

  void OnReconnect(RoomSeat& seat) override {
    if (seat.observer) return;
    Act([&](GuildBattleMatch& match) { match.Enter(seat.playerId, match.Setup().sides[side_].guildId, ServerNow()); });
  }

  void OnLeave(RoomSeat& seat, bool consented) override {
    if (seat.observer) return;
    // The same player may still be here on another seat.
    const bool stays = Seats().Any([&](const std::shared_ptr<RoomSeat>& other) {
      return other.get() != &seat && other->playerId == seat.playerId && other->connected && !other->observer;
    });
    if (stays) return;
    if (!consented) HoldSeat(seat, 20'000);
    // A seat held for a return keeps the player's fight; one given up, or no longer held, gives it up.
    Act([&](GuildBattleMatch& match) { match.Leave(seat.playerId, consented, ServerNow()); });
  }

  void OnMessage(RoomSeat& seat, const std::string& type, const Value& body) override {
    if (seat.observer) return;
    const std::string& me = seat.playerId;
    const DateTime now = ServerNow();
    std::string refusal;
    if (type == "RegisterBattleSettingIndex") {
      int index = -1;
      refusal = IntOf(body, index) ? Act([&](GuildBattleMatch& match) { return match.RegisterDeck(me, index); })
                                   : "INVALID_DECK";
    } else if (type == "UserAction") {
      refusal = TextOf(body, "type") == "Attack" ? Attack(me, TextOf(body, "tileId"), now) : "GB_UNKNOWN_ACTION";
    } else if (type == "ForceSecureTile") {
      refusal = Act([&](GuildBattleMatch& match) { return match.ForceSecure(me, TextOf(body, "tileId"), now); });
    } else if (type == "ReportTileBattleUserActions") {
      refusal = Act([&](GuildBattleMatch& match) { return match.ReportActions(me, body); });
    } else if (type == "TileBattleEnd") {
      refusal = EndTileBattle(me, body);
    } else if (type == "SendPing") {
      const std::string tile = TextOf(body, "TileID");
      const std::string kind = TextOf(body, "PingType");
      refusal = Act([&](GuildBattleMatch& match) { return match.Ping(me, tile, kind, now); });
      if (refusal.empty()) Broadcast("ShowPingOnTile", Dict{{"Sender", me}, {"TileID", tile}, {"PingType", kind}});
    } else if (type == "UserChat") {
      refusal = body.IsText() ? Act([&](GuildBattleMatch& match) { return match.Chat(me, body.AsText(), now); })
                              : "GB_CHAT_REFUSED";
    }
    if (!refusal.empty()) Send(seat, "ErrorLog", refusal);
  }

  // Shows the match as it now stands.
  void Refresh() {
    const std::lock_guard lock(match_->mutex);
    state = match_->Project(side_);
  }

  // The other guild's room shows the change too; the news go to the seats of both, after the change.
  void TellSibling(const List<std::pair<std::string, Value>>& news = {}) {
    for (const auto& [type, body] : news) Broadcast(type, body);
    const std::string sibling = RoomOf(1 - side_);
    if (sibling.empty()) return;
    Server().Post(sibling, [news](Room& room) {
      auto& other = static_cast<GuildBattleRoom&>(room);
      other.Refresh();
      for (const auto& [type, body] : news) other.SayToSeats(type, body);
    });
  }

  void SayToSeats(const std::string& type, const Value& body) { Broadcast(type, body); }

  // Tells the player's own seats, in this room and, when `alsoSibling`, in the other guild's room of the match.
  void SayToPlayer(const std::string& playerId, const std::string& type, const Value& body, bool alsoSibling) {
    for (const auto& seat : List<std::shared_ptr<RoomSeat>>(Seats())) {
      if (seat->playerId == playerId && seat->connected && !seat->observer) Send(*seat, type, body);
    }
    if (!alsoSibling) return;
    const std::string sibling = RoomOf(1 - side_);
    if (sibling.empty()) return;
    Server().Post(sibling, [playerId, type, body](Room& room) {
      static_cast<GuildBattleRoom&>(room).SayToPlayer(playerId, type, body, false);
    });
  }

 private:
  std::string RoomOf(int side) const {
    Registry& registry = Registry::Get();
    const std::lock_guard lock(registry.mutex);
    const OpenMatch* open = registry.matches.Find(matchId_);
    return open && open->rooms.HasIndex(side) ? open->rooms[side] : "";
  }

  std::string Attack(const std::string& me, const std::string& tileId, DateTime now) {
    GuildBattleMatch::Attack attack;
    int deck = 0;
    int opponentDeck = 0;
    Ref<Tile> tile;
    List<int> artifacts;
    std::string name;
    std::string dealer;  // whose deck a house player fights with
    int dealerDeck = 0;
    Act([&](GuildBattleMatch& match) {
      attack = match.StartAttack(me, tileId, now);
      if (!attack.refusal.empty()) return;
      deck = match.Player(me)->battleSettingIndex;
      name = match.Player(me)->nickname;
      if (attack.duel) opponentDeck = std::max(0, match.Player(attack.opponent)->battleSettingIndex);
      for (const GuildBattleSetup::Member& member : match.Setup().sides[1 - side_].members) {
        if (!dealer.empty() || GuildBattles::IsHouse(member.id)) continue;
        dealer = member.id;
        const Ref<GuildPlayerState> entry = match.Player(member.id);
        dealerDeck = entry ? std::max(0, entry->battleSettingIndex) : 0;
      }
      const Ref<GuildBattleState> shown = match.Project(side_);
      tile = shown->tileMap.Find([&](const Ref<Tile>& found) { return found->objectId == tileId; });
      artifacts = shown->ArtifactIDs;
    });
    if (!attack.refusal.empty()) return attack.refusal;
    if (attack.duel) {
      DealDuel(attack.opponent, opponentDeck, me, deck, tileId);
    } else if (GuildBattles::IsHouse(me)) {
      DealForHouse(me, name, dealer, dealerDeck, tile, artifacts);
    } else {
      const std::string room = Id();
      RoomServer* server = &Server();
      backend_->dealTileBattle(
          me, deck, tile, artifacts, [server, room, me, tileId](std::string seed, std::string refusal) {
            server->Post(room, [me, tileId, seed, refusal](Room& own) {
              auto& self = static_cast<GuildBattleRoom&>(own);
              const bool taken =
                  self.Act([&](GuildBattleMatch& match) { return match.Dealt(me, tileId, seed, false); });
              // The fight is called off with the actions given back; the player hears why, at the attack.
              if (taken && seed.empty())
                self.SayToPlayer(me, "ErrorLog", refusal.empty() ? "GB_FIGHT_NOT_DEALT" : refusal, false);
            });
          });
    }
    return "";
  }

  void DealForHouse(const std::string& me, const std::string& name, const std::string& dealer, int dealerDeck,
                    const Ref<Tile>& tile, const List<int>& artifacts) {
    const std::string tileId = tile->objectId;
    const auto dealt = [server = &Server(), room = Id(), me, tileId](std::string seed) {
      server->Post(room, [me, tileId, seed](Room& own) {
        auto& self = static_cast<GuildBattleRoom&>(own);
        const bool taken = self.Act([&](GuildBattleMatch& match) { return match.Dealt(me, tileId, seed, false); });
        if (taken && !seed.empty()) self.PlayForHouse(me, seed);
      });
    };
    if (dealer.empty() || !backend_->dealHouseTileBattle) return dealt("");
    backend_->dealHouseTileBattle(me, name, dealer, dealerDeck, tile, artifacts, dealt);
  }

  // A house player fights its tile battle as a game would: one move at a time on its own engine, each reported.
  void PlayForHouse(const std::string& me, const std::string& seed) {
    Ref<GameMaster> engine;
    try {
      engine = MakeStandardEngine(BackendProtocol::Read(seed).AsMap());
      engine->Action(New<UserAction>("GameStart"));
      ReportForHouse(me, *engine);  // a member may watch from the start
    } catch (const std::exception& error) {
      Log::Warning("Guild battle {0}: {1}'s tile battle cannot be played: {2}", matchId_, me, error.what());
      Act([&](GuildBattleMatch& match) { match.EndTileBattle(me, false, ServerNow()); });
      return;
    }
    NextHouseMove(me, seed, engine);
  }

  void NextHouseMove(const std::string& me, const std::string& seed, const Ref<GameMaster>& engine) {
    After(backend_->houseMoveMs, [this, me, seed, engine] {
      {
        // A duel may have taken the tile over, or the battle ended meanwhile.
        const std::lock_guard lock(match_->mutex);
        if (match_->DealtSeed(me) != seed) return;
      }
      const BattleSnapShot& battle = *engine->battleStatus;
      if (battle.Clear || !engine->IsUserAlive() || battle.turn >= GuildBattles::kHouseTurnLimit) {
        const bool won = battle.Clear;
        Act([&](GuildBattleMatch& match) { match.EndTileBattle(me, won, ServerNow()); });
        return;
      }
      bool moved = false;
      try {
        const Ref<InGamePopupBox> page = battle.currentPopupBox;
        const Ref<UserAction> move =
            page && page.Is<IGPB_Story>() ? New<UserAction>("StartClose", 0, page->ID) : BestCombinationBot(battle);
        moved = move && engine->Action(move);
      } catch (const std::exception& error) {
        Log::Warning("Guild battle {0}: {1}'s move failed: {2}", matchId_, me, error.what());
      }
      if (!moved) {
        Act([&](GuildBattleMatch& match) { match.EndTileBattle(me, false, ServerNow()); });
        return;
      }
      ReportForHouse(me, *engine);
      NextHouseMove(me, seed, engine);
    });
  }

  // All the inputs of the battle so far, numbered, as a game reports them.
  void ReportForHouse(const std::string& me, const GameMaster& engine) {
    List<Value> log;
    const List<Ref<UserAction>>& actions = engine.battleStatus->userActions;
    for (int i = 0; i < actions.Count(); ++i) {
      Dict action = Util::ObjectToDic(actions[i]);
      action.Set("Index", i);
      log.Add(Value(std::move(action)));
    }
    Act([&](GuildBattleMatch& match) { match.ReportActions(me, Value(std::move(log))); });
  }

  void DealDuel(const std::string& defender, int defenderDeck, const std::string& attacker, int attackerDeck,
                const std::string& tileId) {
    {
      Registry& registry = Registry::Get();
      const std::lock_guard lock(registry.mutex);
      registry.duellists.Set(defender, matchId_);
      registry.duellists.Set(attacker, matchId_);
    }
    const std::string room = Id();
    RoomServer* server = &Server();
    backend_->dealDuel(
        defender, defenderDeck, attacker, attackerDeck,
        [server, room, defender, defenderDeck, attacker, attackerDeck, tileId](std::string battle) {
          server->Post(room, [=](Room& own) {
            // The shared state, which every seat of both guilds reads, tells where the duel is but carries no
            // pass into it; each duellist's pass goes to that player's own seats alone.
            const auto roomInfo = [&](int deck) {
              if (battle.empty()) return std::string();
              const Dict info{{"address", server->Address()}, {"roomId", battle}, {"sessionId", ""}, {"scheme", "ws"}};
              return ToJson(Value(Dict{{"RoomInfo", ToJson(Value(info))}, {"BattleSettingIndex", deck}}));
            };
            auto& self = static_cast<GuildBattleRoom&>(own);
            self.Act([&](GuildBattleMatch& match) {
              if (const Ref<Tile> tile = match.FindTile(tileId); tile && !battle.empty()) {
                tile->PvPURL = server->Address() + "/" + battle;
              }
              match.Dealt(defender, tileId, roomInfo(defenderDeck), true);
              match.Dealt(attacker, tileId, roomInfo(attackerDeck), true);
            });
            if (battle.empty()) {
              // The duel is called off, and both fighters hear so.
              for (const std::string& player : {defender, attacker}) {
                if (!GuildBattles::IsHouse(player)) self.SayToPlayer(player, "ErrorLog", "GB_FIGHT_NOT_DEALT", true);
              }
              return;
            }
            for (const std::string& player : {defender, attacker}) {
              if (GuildBattles::IsHouse(player)) continue;  // the server seats house players itself
              self.SayToPlayer(player, "DuelTicket",
                               Dict{{"roomId", battle}, {"ticket", server->Tickets().Issue(player)}}, true);
            }
          });
        });
  }

  // The end of the player's tile battle counts only as the room's own replay of its log against the seed it dealt.
  // An end sent again for the battle that it already ended, as a game does after a lost answer, is answered as the
  // first was, and changes nothing.
  std::string EndTileBattle(const std::string& me, const Value& body) {
    if (GuildBattles::IsHouse(me)) return "";  // the room plays those itself
    const std::string seed = Act([&](GuildBattleMatch& match) { return match.DealtSeed(me); });
    const std::string sent = TextOf(body, "BattleSeedJson");
    const Ended* ended = lastEnded_.Find(me);
    if (ended && !sent.empty() && sent != seed && sent == ended->seed) return ended->answer;
    if (seed.empty()) return "GB_NOT_FIGHTING";
    const std::string answer = JudgeTileBattle(me, seed, body);
    lastEnded_.Set(me, Ended{seed, answer});
    return answer;
  }

  std::string JudgeTileBattle(const std::string& me, const std::string& seed, const Value& body) {
    const bool claimsWin = body.IsMap() && body.Get("Win").IsBool() && body.Get("Win").As<bool>();
    const bool quit = body.IsMap() && body.Get("Quit").IsBool() && body.Get("Quit").As<bool>();
    bool won = false;
    std::optional<std::string> fault;
    try {
      const auto log = Util::DeserializeJson<List<Ref<UserAction>>>(TextOf(body, "UserActions"));
      const Ref<GameMaster> engine = MakeStandardEngine(BackendProtocol::Read(seed).AsMap());
      fault = ReplayChecked(*engine, log, {});
      won = !fault && !quit && engine->battleStatus->Clear;
    } catch (const std::exception& error) {
      fault = error.what();
    }
    if (!fault && claimsWin && !won) fault = "a win that the replay does not show";
    if (fault) Log::Warning("Guild battle {0}: the end of {1}'s tile battle is refused: {2}", matchId_, me, *fault);
    const std::string refusal = Act([&](GuildBattleMatch& match) { return match.EndTileBattle(me, won, ServerNow()); });
    return fault ? "INVALID_BATTLE_INFO" : refusal;
  }

  void Tick() {
    if (ServerNow() < match_->Setup().start) return;  // the setup never changes: no lock needed
    bool ended = false;
    Act([&](GuildBattleMatch& match) { ended = match.Tick(ServerNow()); });
    if (!ended) return;
    GuildBattleOutcome outcome;
    {
      const std::lock_guard lock(match_->mutex);
      outcome = match_->Outcome();
    }
    const List<std::string> rooms = {RoomOf(0), RoomOf(1)};
    RoomServer* server = &Server();
    // The two rooms tell their seats at the same time, each on its own thread, and the record holds records (the
    // players' cards) that count their references on one thread at a time: each room is handed a copy of its own.
    backend_->record(match_->Setup(), outcome, [server, rooms](Value record) {
      for (const std::string& room : rooms) {
        server->Post(room, [own = Util::DeepCopy(record)](Room& guild) {
          static_cast<GuildBattleRoom&>(guild).SayToSeats("GameEnd", own);
        });
      }
    });
  }

  void Close() {
    if (side_ == 0) {
      Registry& registry = Registry::Get();
      const std::lock_guard lock(registry.mutex);
      registry.matches.Remove(matchId_);
    }
    Dispose();
  }

  struct Ended {
    std::string seed;    // as the room dealt it
    std::string answer;  // the refusal it was answered with; empty when it was taken
  };

  std::shared_ptr<GuildBattles::Backend> backend_;
  std::shared_ptr<GuildBattleMatch> match_;
  Map<std::string, Ended> lastEnded_;  // each player's latest tile battle that an end was judged for
  std::string matchId_;
  int side_ = 0;
};

}  // namespace

void GuildBattles::Define(RoomServer& rooms, Backend backend) {
  auto shared = std::make_shared<Backend>(std::move(backend));
  rooms.Define("GuildBattle", [shared] { return std::make_unique<GuildBattleRoom>(shared); }, false);
}

std::string GuildBattles::RoomIdOf(const std::string& matchId, int side) { return Format("gb{0}s{1}", matchId, side); }

void GuildBattles::Open(RoomServer& rooms, GuildBattleSetup setup) {
  const std::string matchId = setup.matchId;
  auto match = std::make_shared<GuildBattleMatch>(std::move(setup));
  List<Registry::LateDuel> late;
  {
    Registry& registry = Registry::Get();
    const std::lock_guard lock(registry.mutex);
    if (registry.matches.Contains(matchId)) return;
    registry.matches.Set(matchId, OpenMatch{match, {RoomIdOf(matchId, 0), RoomIdOf(matchId, 1)}});
    if (List<Registry::LateDuel>* waiting = registry.lateDuels.Find(matchId)) late = std::exchange(*waiting, {});
    registry.lateDuels.Remove(matchId);
  }
  for (int side = 0; side < 2; ++side) {
    rooms.Create("GuildBattle", {{"matchId", matchId}, {"side", side}}, RoomIdOf(matchId, side));
  }
  if (late.Empty()) return;
  rooms.Post(RoomIdOf(matchId, 0), [late](Room& own) {
    static_cast<GuildBattleRoom&>(own).Act([&](GuildBattleMatch& battle) {
      for (const Registry::LateDuel& duel : late) battle.CountDuelOfBefore(duel.winner, duel.loser, ServerNow());
    });
    for (const Registry::LateDuel& duel : late) {
      if (duel.counted) duel.counted();
    }
  });
}

std::string GuildBattles::BattleOfDuellist(const std::string& playerId) {
  Registry& registry = Registry::Get();
  const std::lock_guard lock(registry.mutex);
  return registry.duellists.GetOr(playerId);
}

Map<std::string, std::string> GuildBattles::RoomsOf(const std::string& matchId) {
  Registry& registry = Registry::Get();
  const std::lock_guard lock(registry.mutex);
  Map<std::string, std::string> byGuild;
  const OpenMatch* open = registry.matches.Find(matchId);
  if (!open || open->rooms.Count() != 2) return byGuild;
  for (int side = 0; side < 2; ++side) byGuild.Set(open->match->Setup().sides[side].guildId, open->rooms[side]);
  return byGuild;
}

bool GuildBattles::DuelDecided(RoomServer& rooms, const std::string& winner, const std::string& loser,
                               const std::string& battle, std::function<void()> countedLater, const std::string& duel) {
  std::string room;
  bool fought = true;  // in the battle as it is open now, and not in one made again after a stop
  {
    Registry& registry = Registry::Get();
    const std::lock_guard lock(registry.mutex);
    std::string matchId = registry.duellists.GetOr(winner);
    if (matchId.empty()) matchId = registry.duellists.GetOr(loser);
    registry.duellists.Remove(winner);
    registry.duellists.Remove(loser);
    if (matchId.empty()) {
      matchId = battle;
      fought = false;
    }
    const OpenMatch* open = registry.matches.Find(matchId);
    if (!open || open->rooms.Empty()) {
      if (battle.empty()) return false;
      List<Registry::LateDuel>& late = registry.lateDuels.GetOrAdd(battle);
      if (!duel.empty()) late.RemoveAll([&](const Registry::LateDuel& each) { return each.duel == duel; });
      late.Add({winner, loser, std::move(countedLater), duel});
      return false;
    }
    room = open->rooms[0];
  }
  rooms.Post(room, [winner, loser, fought](Room& own) {
    static_cast<GuildBattleRoom&>(own).Act([&](GuildBattleMatch& match) {
      if (fought) return match.EndDuel(winner, loser, ServerNow());
      match.CountDuelOfBefore(winner, loser, ServerNow());
    });
  });
  return true;
}
