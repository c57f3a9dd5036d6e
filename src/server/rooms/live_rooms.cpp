/*
 * Connects the live rooms to the game's store. The functions here build sets of callbacks that the
 * rooms call; those that need the store post their work with toBackend, catch what fails there,
 * and hand the outcome to a continuation. DefineLiveRooms registers the rooms with these
 * callbacks, and LiveSeats, shared between the battle rooms and the lobbies, tells who has a seat
 * in a running match. The callbacks hold plain pointers to the room server, the service and the
 * seats, so these must outlive the rooms.
 */
#include "server/rooms/live_rooms.h"

#include "base/json.h"
#include "battle/model/card_info.h"
#include "core/backend_protocol.h"
#include "core/forbidden_words.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_artifact.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/user_info.h"
#include "server/accounts/secrets.h"
#include "server/calls/arena_runs.h"
#include "server/calls/battle_road.h"
#include "server/calls/cloud_call.h"
#include "server/calls/guild_battles.h"
#include "server/calls/guild_store.h"
#include "server/calls/pvp_matches.h"
#include "server/game_service.h"
#include "server/http/web_messages.h"
#include "server/rooms/chat_room.h"
#include "server/rooms/guild_battle_bots.h"
#include "server/rooms/guild_battle_room.h"
#include "server/rooms/guild_rooms.h"
#include "server/rooms/pvp_battle_room.h"
#include "server/rooms/pvp_bot.h"
#include "server/rooms/pvp_lobby_room.h"
#include "server/rooms/training_lobby_room.h"

namespace {

constexpr const char* kBotNames[] = {"Ferris", "Oriel", "Bramble", "Tamsin", "Corwin", "Isolde"};

// The bot plays the player's own deck, as a mirror match: no stronger and no weaker.
Dict BotSeed(const Dict& playerSeed, std::string id = "", std::string name = "") {
  // Writing the seed out and reading it back gives a copy that shares nothing with the player's,
  // so the id and name set in the nested userInfo below stay the bot's alone.
  Dict seed = BackendProtocol::Read(BackendProtocol::Write(playerSeed)).AsMap();
  // A house player or sparring partner passes its own id, by which it is seated later; without one
  // the bot gets a fresh id that starts with "Bot".
  if (id.empty()) id = "Bot" + Secrets::NewObjectId();
  if (name.empty()) name = kBotNames[Secrets::RandomBelow(std::size(kBotNames))];
  Dict& user = seed["userInfo"].AsMap();
  user.Set("objectId", id);
  user.Set("Nickname", name);
  seed.Set("objectId", Secrets::NewObjectId());
  // The bot draws its own number instead of the player's. RandomBelow serves as an array index
  // above, so it starts at 0, and the result runs from 1 to 2147483646: zero is left out.
  seed.Set("seed", 1 + Secrets::RandomBelow(std::numeric_limits<int>::max() - 1));
  return seed;
}

// The seeds of a match as its battle room takes them: both sides', with the rules' version and the tables' stamp.
std::string SeedsPacket(GameService& backend, List<Value> seeds, const std::string& mod) {
  // The order of the seeds is the order of the sides: callers put the first player's seed in
  // front, whichever of the two was made first.
  return BackendProtocol::Write(Dict{{"BattleSeeds", std::move(seeds)},
                                     {"GMVersion", "3.5.49"},
                                     {"MasterTableStamp", backend.master.TimeStamp()},
                                     {"GameMod", mod}});
}

// A player's seed of a duel, from the deck of that index.
Value DuelSeed(GameService& backend, const std::string& id, int deck) {
  // Nothing is caught here. What MakeSeed throws goes on to the dealer that asked, which turns it
  // into a refusal or an empty answer.
  return backend.RunForPlayer(id, [&](CloudCall& call) { return Value(PvPMatches::MakeSeed(call, deck)); });
}

constexpr const char* kPartners[] = {"Bramble", "Isolde"};  // who spars in the public channel

// Cuts by length without looking at the prefix, so callers test for it first; an id shorter than
// the prefix would make substr throw.
std::string PartnerName(const std::string& id) { return id.substr(std::string(TrainingLobbyRoom::kBotPrefix).size()); }

// What the lobby shows of a house partner: a name, a level and a hero.
std::string PartnerProfile(const std::string& id) {
  const auto shown = New<UserBase>();
  shown->objectId = id;
  shown->Nickname = PartnerName(id);
  shown->Level = 30;
  shown->RepresentCard = CardInfo::CreateMockCardInfo(0, 0, 30, 2);
  return Util::SerializeJson(shown);
}

TrainingLobbyRoom::Backend TrainingBackend(RoomServer& rooms, GameService& service) {
  RoomServer* server = &rooms;
  GameService* backend = &service;
  TrainingLobbyRoom::Backend lobby;
  lobby.profile = [server, backend](const std::string& playerId, std::function<void(std::string)> done) {
    // A partner's profile is made up on the spot, so it is answered within the call; a player's
    // has to come from the backend's thread and arrives later.
    if (playerId.starts_with(TrainingLobbyRoom::kBotPrefix)) return done(PartnerProfile(playerId));
    server->toBackend([backend, playerId, done] {
      // Stays empty for a player the store does not know and for a failed read. The lobby is
      // answered in these cases too, so it does not wait for ever.
      std::string json;
      try {
        if (backend->players.Exists(playerId)) json = ToJson(Value(backend->players.PublicProfile(playerId)));
      } catch (const std::exception& error) {
        Log::Warning("A sparring player's profile could not be read: {0}", error.what());
      }
      done(json);
    });
  };
  return lobby;
}

// Deals a friendly match at the battle room, from the decks that its players brought there: each must be the
// player's own and fit to fight. A house partner mirrors the other's deck.
PvPBattleRoom::Dealer FriendlyDealer(RoomServer& rooms, GameService& service) {
  RoomServer* server = &rooms;
  GameService* backend = &service;
  return [server, backend](const std::string& mod, const std::string& first, int firstDeck, const std::string& second,
                           int secondDeck, std::function<void(PvPBattleRoom::Deal)> done) {
    // Everything is captured by copy: the work runs after this call may have returned, when
    // references to its arguments would be dangling. The inner lambdas may capture by reference,
    // since they are used up within the work.
    server->toBackend([=] {
      PvPBattleRoom::Deal deal;
      std::string dealing;  // whose seed is being made
      try {
        // Thrown inside the try on purpose: an unexpected mod ends as a logged warning and a deal
        // with neither seeds nor refusal.
        if (mod != TrainingLobbyRoom::kMod) throw ArgumentError(Format("No match of {0} is dealt at its room", mod));
        const auto seedOf = [&](const std::string& id, int deck) {
          // Noted before the seed is made, so that when a deck is refused the handler below can
          // name the player it belongs to.
          dealing = id;
          return DuelSeed(*backend, id, deck);
        };
        // The human's seed has to come first, since a partner's is copied from it. If the first is
        // the partner, the second's deck is read and mirrored, and the list becomes partner,
        // human. With two humans, `partner` is simply the second player, whose id lacks the
        // prefix, so that player's own deck is read.
        const bool firstIsPartner = first.starts_with(TrainingLobbyRoom::kBotPrefix);
        const Value human = firstIsPartner ? seedOf(second, secondDeck) : seedOf(first, firstDeck);
        const std::string partner = firstIsPartner ? first : second;
        const Value other = partner.starts_with(TrainingLobbyRoom::kBotPrefix)
                                ? Value(BotSeed(human.AsMap(), partner, PartnerName(partner)))
                                : seedOf(second, secondDeck);
        const List<Value> seeds = firstIsPartner ? List<Value>{other, human} : List<Value>{human, other};
        deal.seeds = SeedsPacket(*backend, seeds, mod);
      } catch (const Refusal& refusal) {
        // A refusal carries a text meant for the players and goes back with the id it concerns;
        // other failures are only logged, and the deal goes back empty.
        deal.refusal = refusal.what();
        deal.refused = dealing;
      } catch (const std::exception& error) {
        Log::Warning("A sparring match could not be dealt: {0}", error.what());
      }
      done(deal);
    });
  };
}

// The chat's questions to the store, each on the backend's thread.
ChatRoom::Backend ChatBackend(RoomServer& rooms, GameService& service) {
  RoomServer* server = &rooms;
  GameService* backend = &service;
  ChatRoom::Backend chat;
  chat.vet = [server, backend](const std::string& playerId, const std::string& line,
                               std::function<void(ChatRoom::Verdict)> done) {
    server->toBackend([backend, playerId, line, done] {
      ChatRoom::Verdict verdict;
      try {
        // For an unknown speaker the name and the silence keep their defaults, but the line is
        // still checked for forbidden words.
        if (backend->players.Exists(playerId)) {
          const Value said = backend->RunForPlayer(playerId, [](CloudCall& call) {
            const Ref<UserInfo> user = call.user();
            // Negative once the silence has passed, hence the maximum with zero below: a silence
            // that ends in 90 seconds gives 90000, one that ended yesterday gives 0.
            const double left = (user->ChatSilence - call.now).TotalMilliseconds();
            return Value(Dict{{"name", user->Nickname}, {"silenced", static_cast<int64_t>(std::max(0.0, left))}});
          });
          verdict.name = said["name"].ToString();
          verdict.silencedMs = said["silenced"].To<int64_t>();
        }
        verdict.forbidden = ClientUtil::ContainsForbiddenWord(line, ClientUtil::ForbiddenWordType::Chat);
      } catch (const std::exception& error) {
        Log::Warning("A chat line could not be vetted: {0}", error.what());
        verdict.forbidden = true;  // an unvetted line is not said
      }
      done(verdict);
    });
  };
  chat.silence = [server, backend](const std::string& playerId, int64_t ms, std::function<void(std::string)> done) {
    server->toBackend([backend, playerId, ms, done] {
      std::string until;
      try {
        if (backend->players.Exists(playerId)) {
          until = backend
                      ->RunForPlayer(playerId,
                                     [ms](CloudCall& call) {
                                       // Counted from now, in place of any silence set before:
                                       // 60000 ms given at 12:00 end at 12:01, whatever stood
                                       // there. Both chats read this field, the world's in `vet`
                                       // and the guild's before it appends a line.
                                       call.user()->ChatSilence = call.now + TimeSpan::FromMilliseconds(ms);
                                       return Value(call.user()->ChatSilence.ToString("o"));
                                     })
                      .ToString();
        }
      } catch (const std::exception& error) {
        Log::Warning("A chat silence could not be kept: {0}", error.what());
      }
      // An empty text means that the player is unknown or the store failed; `done` is then not
      // called, so it hears only of a silence that was set.
      if (!until.empty()) done(until);
    });
  };
  // Read once, while the rooms are being defined. Without the table, or with a limit of zero or
  // less, the chat keeps its default tuning. The seconds are widened before they are multiplied,
  // so a large value cannot overflow an int.
  const auto tuning = MasterTable::Const();
  if (tuning && tuning->FastChatLimit > 0) {
    chat.tuning = {.floodCost = tuning->FastChatInc,
                   .floodLimit = tuning->FastChatLimit,
                   .floodSilenceMs = int64_t{tuning->FastChatSilenceSec} * 1000};
  }
  return chat;
}

// The guild rooms' questions to the store, each on the backend's thread.
GuildRooms::Backend GuildBackend(RoomServer& rooms, GameService& service) {
  RoomServer* server = &rooms;
  GameService* backend = &service;
  GuildRooms::Backend guild;
  guild.logs = [server, backend](const std::string& guildId, const std::string& playerId,
                                 std::function<void(List<Value>)> done) {
    server->toBackend([backend, guildId, playerId, done] {
      List<Value> logs;
      try {
        if (backend->players.Exists(playerId)) {
          logs = backend
                     ->RunForPlayer(playerId,
                                    [guildId](CloudCall& call) {
                                      const Ref<GuildInfo> guild = GuildStore(call).Find(guildId);
                                      List<Value> oldestFirst;
                                      if (guild) {
                                        // Walks the log from its end, because it is kept newest
                                        // first and the room wants the opposite: entries c, b, a
                                        // come out as a, b, c. A guild that is not found gives an
                                        // empty list.
                                        for (int i = guild->Logs.Count() - 1; i >= 0; --i)
                                          oldestFirst.Add(Value(Util::ObjectToDic(guild->Logs[i])));
                                      }
                                      return Value(oldestFirst);
                                    })
                     .AsList();
        }
      } catch (const std::exception& error) {
        Log::Warning("A guild's log could not be read: {0}", error.what());
      }
      done(logs);
    });
  };
  guild.chat = [server, backend](const std::string& guildId, const std::string& playerId, const std::string& line,
                                 std::function<void(std::string)> refused) {
    server->toBackend([backend, guildId, playerId, line, refused] {
      std::string refusal;
      try {
        refusal = backend->players.Exists(playerId)
                      ? backend
                            ->RunForPlayer(playerId,
                                           [guildId, line](CloudCall& call) {
                                             GuildStore store(call);
                                             const std::string me = call.session().account.playerId;
                                             const Ref<GuildInfo> guild = store.OfPlayer(me);
                                             // Asked of the store for each line, not taken from
                                             // the seat in the room: a player who has since left,
                                             // or joined another guild, is refused although the
                                             // room may still hold the link.
                                             if (!guild || guild->objectId != guildId || !guild->IsGuildUser(me))
                                               return Value("NotGuildMember");
                                             const Ref<UserInfo> user = call.user();
                                             if (call.now < user->ChatSilence) return Value("MSG_CHAT_SILENCE");
                                             store.AppendLog(*guild, "AddGuildChat",
                                                             {{"UserId", me}, {"Nick", user->Nickname}, {"Msg", line}});
                                             // An empty text stands for success. `refused` is
                                             // called only for the others, so a line that was kept
                                             // brings no answer through this callback.
                                             return Value("");
                                           })
                            .ToString()
                      : "NotGuildMember";
      } catch (const std::exception& error) {
        Log::Warning("A guild chat line could not be kept: {0}", error.what());
        refusal = "ERROR_TRY_AGAIN_LATER";
      }
      if (!refusal.empty()) refused(refusal);
    });
  };
  return guild;
}

// Deals a guild battle's duel at a battle room of its own: a house player mirrors the other's deck.
decltype(GuildBattles::Backend::dealDuel) GuildDuelDealer(RoomServer& rooms, GameService& service,
                                                          LiveRoomTiming timing) {
  RoomServer* server = &rooms;
  GameService* backend = &service;
  return [server, backend, timing](const std::string& first, int firstDeck, const std::string& second, int secondDeck,
                                   std::function<void(std::string)> done) {
    server->toBackend([=] {
      std::string battle;
      try {
        const auto seedOf = [&](const std::string& id, int deck) { return DuelSeed(*backend, id, deck); };
        const bool firstHouse = GuildBattles::IsHouse(first);
        const bool secondHouse = GuildBattles::IsHouse(second);
        // One side must be human, since a house player's deck is a copy of the other's. The throw
        // is caught below and ends as an empty battle id.
        if (firstHouse && secondHouse) throw ArgumentError("Two house players never duel");
        // The same turn as for a friendly match: if the first is a house player, the second's seed
        // is made first and mirrored, yet the packet still lists the first player's side in front.
        // A mirrored house player keeps its id, which seats it below, and gets a name drawn from
        // the list.
        const Value human = firstHouse ? seedOf(second, secondDeck) : seedOf(first, firstDeck);
        const auto other = [&](const std::string& id, int deck, bool house) {
          return house ? Value(BotSeed(human.AsMap(), id, kBotNames[Secrets::RandomBelow(std::size(kBotNames))]))
                       : seedOf(id, deck);
        };
        const Value one = firstHouse ? other(first, firstDeck, true) : human;
        const Value two = firstHouse ? human : other(second, secondDeck, secondHouse);
        // The room comes before its bots, which need its id to be seated in it.
        battle = server->Create("PvPBattle", {{"seeds", SeedsPacket(*backend, {one, two}, "GuildBattlePvP")}});
        for (const std::string& id : {first, second}) {
          if (GuildBattles::IsHouse(id)) PvPBot::Seat(*server, battle, id, timing.botThinkMs);
        }
      } catch (const std::exception& error) {
        Log::Warning("A guild battle's duel could not be dealt: {0}", error.what());
        // Seating a bot can fail after the room was made; the id is cleared so that the caller
        // does not take a half-prepared battle for a ready one.
        battle.clear();
      }
      done(battle);
    });
  };
}

// The guild battles' questions to the store, each on the backend's thread.
GuildBattles::Backend GuildBattleBackend(RoomServer& rooms, GameService& service, LiveRoomTiming timing) {
  RoomServer* server = &rooms;
  GameService* backend = &service;
  GuildBattles::Backend battles;
  battles.dealTileBattle = [server, backend](const std::string& playerId, int deck, const Ref<Tile>& tile,
                                             const List<int>& artifacts,
                                             std::function<void(std::string, std::string)> done) {
    server->toBackend([=] {
      std::string seed;
      std::string refusal;
      try {
        seed = backend
                   ->RunForPlayer(playerId,
                                  [&](CloudCall& call) {
                                    // Three answers are possible: a seed, a refusal to show the
                                    // player, or two empty texts when nothing was dealt or the
                                    // store failed.
                                    const Dict dealt = GuildBattleWeek::DealTileBattle(call, deck, *tile, artifacts);
                                    return dealt.Empty() ? Value("") : Value(BackendProtocol::Write(Value(dealt)));
                                  })
                   .ToString();
      } catch (const Refusal& refused) {
        refusal = refused.what();  // a deck that a battle does not take, say: the player is told so
      } catch (const std::exception& error) {
        Log::Warning("A guild battle's tile battle could not be dealt: {0}", error.what());
      }
      done(seed, refusal);
    });
  };
  battles.dealHouseTileBattle = [server, backend](const std::string& houseId, const std::string& houseName,
                                                  const std::string& dealer, int dealerDeck, const Ref<Tile>& tile,
                                                  const List<int>& artifacts, std::function<void(std::string)> done) {
    server->toBackend([=] {
      std::string seed;
      try {
        // The battle is dealt in the name of `dealer`, a player with a deck in the store, and the
        // house player then gets a mirror of it under its own id and name.
        const Value dealt = backend->RunForPlayer(dealer, [&](CloudCall& call) {
          return Value(GuildBattleWeek::DealTileBattle(call, dealerDeck, *tile, artifacts));
        });
        // An empty deal is left out before the mirroring, which needs the seed's userInfo; the
        // caller then gets an empty text.
        if (dealt.IsMap() && !dealt.AsMap().Empty()) {
          seed = BackendProtocol::Write(Value(BotSeed(dealt.AsMap(), houseId, houseName)));
        }
      } catch (const std::exception& error) {
        Log::Warning("A house player's tile battle could not be dealt: {0}", error.what());
      }
      done(seed);
    });
  };
  battles.dealDuel = GuildDuelDealer(rooms, service, timing);
  battles.record = [server, backend](const GuildBattleSetup& setup, const GuildBattleOutcome& outcome,
                                     std::function<void(Value)> done) {
    server->toBackend([=] {
      Value record;
      try {
        // If this throws, `done` still runs, with an empty value, so the battle is not left
        // waiting for its outcome.
        record = GuildBattleWeek::Record(*backend, setup, outcome);
      } catch (const std::exception& error) {
        Log::Error("The outcome of guild battle {0} could not be written: {1}", outcome.matchId, error.what());
      }
      done(record);
    });
  };
  battles.seatHouse = [server, timing](const std::string& roomId, const GuildBattleSetup::Side& side) {
    // The house side gets ten times the delay that a duel's bot is given: a botThinkMs of 500
    // would be passed on as 5000.
    GuildBattleBots::Seat(*server, roomId, side, 10 * timing.botThinkMs);
  };
  return battles;
}

// Writes a match's verdict where it counts: a ranked match's and an arena duel's in the players' records, a guild
// battle's duel in its guild battle, a friendly match nowhere. The seats of the match are given up.
PvPBattleRoom::Recorder VerdictRecorder(RoomServer& rooms, GameService& service, LiveSeats* seats) {
  RoomServer* server = &rooms;
  GameService* backend = &service;
  return [server, backend, seats](const PvPVerdict& verdict, std::function<void(Value)> done) {
    if (seats) {
      // Done before the mod is looked at, because friendly matches and guild duels return early
      // below; a seat left behind would make seatedInMatch go on reporting its player as in a
      // match.
      seats->Clear(verdict.winner);  // the match is over: no seat is left to take back
      seats->Clear(verdict.loser);
    }
    if (verdict.mod == "PvPTraining") return done(Value(List<Value>()));  // a friendly match counts nowhere
    if (verdict.mod == "GuildBattlePvP") {                                // a duel counts in its guild battle alone
      GuildBattles::DuelDecided(*server, verdict.winner, verdict.loser);
      return done(Value(List<Value>()));
    }
    server->toBackend([backend, verdict, done] {
      List<Value> infos;
      // Each side is written in a call and a try of its own, so a failure for the winner does not
      // cost the loser the record. The list holds only what was written, the winner's first: two
      // entries, one against a bot, or none.
      for (const std::string& id : {verdict.winner, verdict.loser}) {
        if (id.empty() || !backend->players.Exists(id)) continue;  // a bot has no record
        try {
          infos.Add(backend->RunForPlayer(id, [&](CloudCall& call) {
            const bool won = id == verdict.winner;
            return Value(verdict.mod == "PvPArena" ? ArenaRuns::Record(call, won) : PvPMatches::Record(call, won));
          }));
        } catch (const std::exception& error) {
          Log::Error("The verdict of a match could not be written for {0}: {1}", id, error.what());
        }
      }
      done(Value(std::move(infos)));
    });
  };
}

// The ranked lobby's and the arena's: the seeds of a match, from the players' decks or runs, and the server's bot for
// a player left waiting alone.
PvPLobbyRoom::Backend LobbyBackend(RoomServer& rooms, GameService& service, LiveRoomTiming timing, LiveSeats* seats,
                                   bool arena) {
  RoomServer* server = &rooms;
  GameService* backend = &service;
  PvPLobbyRoom::Backend lobby;
  if (arena) {
    // The deck indexes are ignored here: an arena seed is made from the player's run, not from a
    // chosen deck.
    lobby.dealSeeds = [server, backend](const std::string& first, int, const std::string& second, int,
                                        std::function<void(std::string)> done) {
      server->toBackend([=] {
        try {
          const auto seedOf = [&](const std::string& id) {
            return backend->RunForPlayer(id, [&](CloudCall& call) { return Value(ArenaRuns::MakeSeed(call)); });
          };
          const Value one = seedOf(first);
          // An empty second id is how the lobby asks for a bot: it mirrors the first player's seed
          // under a new id and a drawn name.
          const Value two = second.empty() ? Value(BotSeed(one.AsMap())) : seedOf(second);
          done(SeedsPacket(*backend, {one, two}, "PvPArena"));
        } catch (const std::exception& error) {
          Log::Warning("An arena match could not be dealt: {0}", error.what());
          done("");
        }
      });
    };
  } else {
    lobby.dealSeeds = [server, backend](const std::string& first, int firstDeck, const std::string& second,
                                        int secondDeck, std::function<void(std::string)> done) {
      server->toBackend([=] {
        try {
          const Value one = DuelSeed(*backend, first, firstDeck);
          // Both decks are read within the same try, so if either fails no half-filled packet goes
          // out and the lobby gets an empty text.
          const Value two = second.empty() ? Value(BotSeed(one.AsMap())) : DuelSeed(*backend, second, secondDeck);
          done(SeedsPacket(*backend, {one, two}, "PvP"));
        } catch (const std::exception& error) {
          Log::Warning("A match could not be dealt: {0}", error.what());
          done("");
        }
      });
    };
  }
  lobby.seatBot = [server, timing](const std::string& battle, const std::string& botId) {
    PvPBot::Seat(*server, battle, botId, timing.botThinkMs);
  };
  lobby.botAfterMs = timing.botAfterMs;
  // Reads the table that the battle rooms fill and the recorder clears. Without a table, nobody
  // counts as seated.
  lobby.seatedInMatch = [seats](const std::string& playerId) { return seats && !seats->Of(playerId).Empty(); };
  return lobby;
}

}  // namespace

void LiveSeats::Set(const std::string& playerId, Dict seat) {
  const std::lock_guard lock(mutex_);
  // A player has one seat at most: a new match's seat replaces the one before.
  seats_.Set(playerId, std::move(seat));
}

void LiveSeats::Clear(const std::string& playerId) {
  const std::lock_guard lock(mutex_);
  seats_.Remove(playerId);
}

Dict LiveSeats::Of(const std::string& playerId) {
  const std::lock_guard lock(mutex_);
  const Dict* seat = seats_.Find(playerId);
  // The copy is made under the lock, so the caller's seat does not change when another thread sets
  // or clears it. An empty one means no seat, which is what seatedInMatch tests for.
  return seat ? *seat : Dict{};
}

// Registers the live rooms and opens the public sparring lobby with its house partners. `seats`
// may be null, in which case no seat is noted or cleared. A kind of room is defined before one of
// it is created, so the order matters for the sparring lobby.
void DefineLiveRooms(RoomServer& rooms, GameService& service, LiveRoomTiming timing, LiveSeats* seats) {
  RoomServer* server = &rooms;
  // The recorder and the seater below are two ends of one table: the seater notes where a player
  // sits, and the recorder clears that when the verdict falls.
  const PvPBattleRoom::Recorder record = VerdictRecorder(rooms, service, seats);
  const PvPBattleRoom::Seater seat = [seats](const std::string& playerId, const std::string& roomId,
                                             const std::string& sessionId, const std::string& mod) {
    if (seats) seats->Set(playerId, Dict{{"roomId", roomId}, {"sessionId", sessionId}, {"mod", mod}});
  };
  const PvPBattleRoom::Dealer deal = FriendlyDealer(rooms, service);
  rooms.Define(
      "PvPBattle", [record, seat, deal] { return std::make_unique<PvPBattleRoom>(record, seat, deal); }, false);

  // The ranked lobby and the arena's run the same room class and differ only in how their seeds
  // are dealt.
  const PvPLobbyRoom::Backend lobby = LobbyBackend(rooms, service, timing, seats, false);
  const PvPLobbyRoom::Backend arena = LobbyBackend(rooms, service, timing, seats, true);
  rooms.Define("PvPLobby", [lobby] { return std::make_unique<PvPLobbyRoom>(lobby); });
  rooms.Define("ArenaLobby", [arena] { return std::make_unique<PvPLobbyRoom>(arena); });

  const TrainingLobbyRoom::Backend training = TrainingBackend(rooms, service);
  rooms.Define("TrainingLobby", [training] { return std::make_unique<TrainingLobbyRoom>(training); }, true,
               {"channel"});
  const std::string publicLobby = rooms.Create("TrainingLobby", {{"channel", "public"}});
  for (const char* name : kPartners) {
    // The prefix makes the id a partner's: the profile callback and the friendly dealer recognise
    // it by that, and PartnerName cuts it off again to show "Bramble" or "Isolde".
    TrainingLobbyRoom::SeatPartner(rooms, publicLobby, std::string(TrainingLobbyRoom::kBotPrefix) + name,
                                   [server, timing](const std::string& battle, const std::string& botId) {
                                     PvPBot::Seat(*server, battle, botId, timing.botThinkMs);
                                   });
  }

  const ChatRoom::Backend chat = ChatBackend(rooms, service);
  rooms.Define("ChatRoom", [chat] { return std::make_unique<ChatRoom>(chat); }, true, {"channel"});
  GuildRooms::Define(rooms, GuildBackend(rooms, service));
  GuildBattles::Define(rooms, GuildBattleBackend(rooms, service, timing));
}

// Opens the guild battles that are due, then sets a timer that calls this function again, so one
// call at the start keeps it going. The timer is set without waiting for the posted work, and a
// failure there is caught, so a bad turn does not stop the later ones.
void WatchGuildBattles(RoomServer& rooms, GameService& service, int64_t everyMs) {
  rooms.toBackend([backend = &service] {
    try {
      GuildBattleWeek::OpenBegun(*backend, DateTime::UtcNow());
    } catch (const std::exception& error) {
      Log::Warning("The guild battles that are due could not be opened: {0}", error.what());
    }
  });
  // The server's timers end with it.
  rooms.Later(everyMs,
              [server = &rooms, backend = &service, everyMs] { WatchGuildBattles(*server, *backend, everyMs); });
}

void ForfeitLiveMatch(RoomServer& rooms, const std::string& playerId) {
  // No search for the player's match is made here: each battle room is handed the id. The cast
  // relies on DefineLiveRooms having registered "PvPBattle" with PvPBattleRoom; another class
  // under that name would break it. The id is copied, as the posted work may run after this call
  // has returned.
  rooms.PostAll("PvPBattle", [playerId](Room& room) { static_cast<PvPBattleRoom&>(room).Forfeit(playerId); });
}
