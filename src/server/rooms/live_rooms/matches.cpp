// The matches' questions to the store: the sparring lobby's profiles and friendly matches, the ranked lobby's and the
// arena's seeds, and the verdicts.
#include "base/json.h"
#include "battle/model/card_info.h"
#include "core/backend_protocol.h"
#include "core/json_binding.h"
#include "data/player/user_info.h"
#include "server/calls/arena_runs.h"
#include "server/calls/cloud_call.h"
#include "server/calls/guild_battles.h"
#include "server/calls/pvp_matches.h"
#include "server/game_service.h"
#include "server/http/web_messages.h"
#include "server/rooms/guild_battle_room.h"
#include "server/rooms/kept_matches.h"
#include "server/rooms/live_rooms/backends.h"
#include "server/rooms/pvp_bot.h"
#include "server/rooms/room_standing.h"

namespace LiveRooms {

namespace {

std::string PartnerName(const std::string& id) { return id.substr(std::string(TrainingLobbyRoom::kBotPrefix).size()); }

// What the lobby shows of a house partner: a name, a level and a hero.
Ref<UserBase> PartnerShown(const std::string& id) {
  const auto shown = New<UserBase>();
  shown->objectId = id;
  shown->Nickname = PartnerName(id);
  shown->Level = 30;
  shown->RepresentCard = CardInfo::CreateMockCardInfo(0, 0, 30, 2);
  return shown;
}

std::string PartnerProfile(const std::string& id) { return Util::SerializeJson(PartnerShown(id)); }

// A house partner fights with its opponent's deck, for an even match, but comes to it as the lobby shows it: its own
// level and hero, and no duel record of its own. Nothing of the challenger's profile is passed off as the partner's.
Dict PartnerSeed(const Value& human, const std::string& id) {
  Dict seed = BotSeed(human.AsMap(), id, PartnerName(id));
  const Ref<UserBase> shown = PartnerShown(id);
  Dict& user = seed["userInfo"].AsMap();
  user.Set("Level", shown->Level);
  user.Set("RepresentCard", BackendProtocol::Read(BackendProtocol::Write(Value(shown->RepresentCard.Get()))));
  user.Set("PvPWin", 0);
  user.Set("LastPvPSeasonRecord", Value());
  user.Set("CurrentTitle", Value());
  user.Set("EventTitle", "");
  return seed;
}

}  // namespace

TrainingLobbyRoom::Backend TrainingBackend(RoomServer& rooms, GameService& service) {
  RoomServer* server = &rooms;
  GameService* backend = &service;
  TrainingLobbyRoom::Backend lobby;
  lobby.profile = [server, backend](const std::string& playerId, std::function<void(std::string)> done) {
    if (playerId.starts_with(TrainingLobbyRoom::kBotPrefix)) return done(PartnerProfile(playerId));
    server->toBackend([backend, playerId, done] {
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
    server->toBackend([=] {
      PvPBattleRoom::Deal deal;
      std::string dealing;  // whose seed is being made
      try {
        if (mod != TrainingLobbyRoom::kMod) throw ArgumentError(Format("No match of {0} is dealt at its room", mod));
        const auto seedOf = [&](const std::string& id, int deck) {
          dealing = id;
          return DuelSeed(*backend, id, deck);
        };
        const bool firstIsPartner = first.starts_with(TrainingLobbyRoom::kBotPrefix);
        const Value human = firstIsPartner ? seedOf(second, secondDeck) : seedOf(first, firstDeck);
        const std::string partner = firstIsPartner ? first : second;
        const Value other = partner.starts_with(TrainingLobbyRoom::kBotPrefix) ? Value(PartnerSeed(human, partner))
                                                                               : seedOf(second, secondDeck);
        const List<Value> seeds = firstIsPartner ? List<Value>{other, human} : List<Value>{human, other};
        deal.seeds = SeedsPacket(*backend, seeds, mod);
      } catch (const Refusal& refusal) {
        deal.refusal = refusal.what();
        deal.refused = dealing;
      } catch (const std::exception& error) {
        Log::Warning("A sparring match could not be dealt: {0}", error.what());
      }
      done(deal);
    });
  };
}

// Writes a match's verdict where it counts: a ranked match's and an arena duel's in the players' records, a guild
// battle's duel in its guild battle, a friendly match nowhere. The seats of the match are given up. Each player's
// record takes a match's verdict once, in the same transaction as a note of it: a verdict written again after a stop
// changes nothing that it changed before.
PvPBattleRoom::Recorder VerdictRecorder(RoomServer& rooms, GameService& service, LiveSeats* seats,
                                        std::shared_ptr<KeptMatches> matches) {
  RoomServer* server = &rooms;
  GameService* backend = &service;
  return [server, backend, seats, matches](const PvPVerdict& verdict, std::function<void(Value, bool)> done) {
    if (seats) {
      seats->Clear(verdict.winner);  // the match is over: no seat is left to take back
      seats->Clear(verdict.loser);
    }
    if (verdict.mod == "PvPTraining") return done(Value(List<Value>()), true);  // a friendly match counts nowhere
    // A duel counts in its guild battle alone. Verdicts kept by earlier servers name its mode "GuildBattlePvP".
    if (verdict.mod == "GuildPvP" || verdict.mod == "GuildBattlePvP") {
      // A battle that a stop ended is made again, and counts the duel once it opens: until then the verdict stays
      // kept, for the next start should this one stop first.
      const auto counted = [matches, room = verdict.match] {
        if (matches && !room.empty()) matches->Recorded(room);
      };
      if (GuildBattles::DuelDecided(*server, verdict.winner, verdict.loser, verdict.battle, counted, verdict.match))
        return done(Value(List<Value>()), true);
      if (verdict.battle.empty()) {
        Log::Warning("The duel {0} names no guild battle, and counts in none", verdict.match);
        return done(Value(List<Value>()), true);
      }
      // A battle that is over counts nothing more: the verdict is done with.
      return server->toBackend([backend, verdict, done] {
        bool over = false;
        try {
          const auto row =
              backend->database.QueryOne("SELECT record FROM guild_battle_matches WHERE id = ?", verdict.battle);
          over = !row || !ParseJson((*row)["record"].AsText()).Get("WinnerGuild").ToString().empty();
        } catch (const std::exception& error) {
          Log::Warning("The guild battle of the duel {0} could not be read: {1}", verdict.match, error.what());
        }
        if (over)
          Log::Info("The duel {0} ended after its guild battle {1}, and counts in none", verdict.match, verdict.battle);
        done(Value(List<Value>()), over);
      });
    }
    server->toBackend([backend, verdict, done] {
      List<Value> infos;
      bool written = true;
      for (const std::string& id : {verdict.winner, verdict.loser}) {
        if (id.empty() || !backend->players.Exists(id)) continue;  // a bot has no record
        try {
          const Value info = backend->RunForPlayer(id, [&](CloudCall& call) {
            if (!verdict.match.empty()) {
              if (call.database().QueryOne("SELECT 1 FROM recorded_verdicts WHERE room_id = ? AND player_id = ?",
                                           verdict.match, id)) {
                return Value();  // written before a stop
              }
              call.database().Run("INSERT INTO recorded_verdicts (room_id, player_id, recorded_at) VALUES (?, ?, ?)",
                                  verdict.match, id, call.now);
            }
            const bool won = id == verdict.winner;
            return Value(verdict.mod == "PvPArena" ? ArenaRuns::Record(call, won) : PvPMatches::Record(call, won));
          });
          if (info.IsMap()) infos.Add(info);
        } catch (const std::exception& error) {
          Log::Error("The verdict of a match could not be written for {0}: {1}", id, error.what());
          written = false;
        }
      }
      done(Value(std::move(infos)), written);
    });
  };
}

// The verdicts that matches kept when they ended, which a server that stopped had not written yet: each is written
// now, as its room would have, and forgotten once it is. The notes of verdicts written long ago go.
void RecordKeptVerdicts(RoomServer& rooms, GameService& service, const std::shared_ptr<KeptMatches>& matches) {
  service.database.Run("DELETE FROM recorded_verdicts WHERE recorded_at < ?", DateTime::UtcNow().AddDays(-30));
  const PvPBattleRoom::Recorder record = VerdictRecorder(rooms, service, nullptr, matches);
  for (const auto& [roomId, kept] : matches->Verdicts()) {
    PvPVerdict verdict = PvPVerdict::FromJson(kept);
    if (verdict.match.empty()) verdict.match = roomId;
    Log::Info("The verdict of the match {0}, kept before the server stopped, is written", roomId);
    record(verdict, [matches, id = roomId](Value, bool written) {
      if (written) matches->Recorded(id);
    });
  }
}

// The ranked lobby's and the arena's: the seeds of a match, from the players' decks or runs, and the server's bot for
// a player left waiting alone.
PvPLobbyRoom::Backend LobbyBackend(RoomServer& rooms, GameService& service, LiveRoomTiming timing, LiveSeats* seats,
                                   bool arena, std::shared_ptr<RoomStanding> standing) {
  RoomServer* server = &rooms;
  GameService* backend = &service;
  PvPLobbyRoom::Backend lobby;
  // Each side's seed in turn: a deck turned down, or an account that is gone, is the fault of its player.
  lobby.dealSeeds = [server, backend, arena](const std::string& first, int firstDeck, const std::string& second,
                                             int secondDeck, std::function<void(std::string, std::string)> done) {
    server->toBackend([=] {
      std::string dealing;
      try {
        const auto seedOf = [&](const std::string& id, int deck) {
          dealing = id;
          if (!backend->players.Exists(id)) throw Refusal("USER_NOT_FOUND");
          if (!arena) return DuelSeed(*backend, id, deck);
          return backend->RunForPlayer(id, [&](CloudCall& call) { return Value(ArenaRuns::MakeSeed(call)); });
        };
        const Value one = seedOf(first, firstDeck);
        const Value two = second.empty() ? Value(BotSeed(one.AsMap())) : seedOf(second, secondDeck);
        done(SeedsPacket(*backend, {one, two}, arena ? "PvPArena" : "PvP"), "");
      } catch (const Refusal& refusal) {
        Log::Info("A match could not be dealt for {0}: {1}", dealing, refusal.what());
        done("", dealing);
      } catch (const std::exception& error) {
        Log::Warning("A match could not be dealt: {0}", error.what());
        done("", "");
      }
    });
  };
  lobby.inGoodStanding = [standing](const std::string& playerId, const std::string& login) {
    return !standing || standing->InGoodStanding(playerId, "", login);
  };
  lobby.seatBot = [server, timing](const std::string& battle, const std::string& botId) {
    PvPBot::Seat(*server, battle, botId, timing.botThinkMs);
  };
  lobby.botAfterMs = timing.botAfterMs;
  lobby.acceptMs = timing.acceptMs;
  lobby.seatedInMatch = [seats](const std::string& playerId) { return seats && !seats->Of(playerId).Empty(); };
  return lobby;
}

}  // namespace LiveRooms
