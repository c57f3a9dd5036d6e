#include "server/rooms/live_rooms.h"

#include "base/json.h"
#include "core/backend_protocol.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/pvp_matches.h"
#include "server/game_service.h"
#include "server/rooms/chat_room.h"
#include "server/rooms/pvp_battle_room.h"
#include "server/rooms/pvp_bot.h"
#include "server/rooms/pvp_lobby_room.h"

namespace {

constexpr const char* kBotNames[] = {"Ferris", "Oriel", "Bramble", "Tamsin", "Corwin", "Isolde"};

// The bot plays the player's own deck, as a mirror match: no stronger and no weaker.
Dict BotSeed(const Dict& playerSeed) {
  Dict seed = BackendProtocol::Read(BackendProtocol::Write(playerSeed)).AsMap();
  const std::string id = "Bot" + Secrets::NewObjectId();
  Dict& user = seed["userInfo"].AsMap();
  user.Set("objectId", id);
  user.Set("Nickname", std::string(kBotNames[Secrets::RandomBelow(std::size(kBotNames))]));
  seed.Set("objectId", Secrets::NewObjectId());
  seed.Set("seed", 1 + Secrets::RandomBelow(std::numeric_limits<int>::max() - 1));
  return seed;
}

}  // namespace

void LiveSeats::Set(const std::string& playerId, Dict seat) {
  const std::lock_guard lock(mutex_);
  seats_.Set(playerId, std::move(seat));
}

void LiveSeats::Clear(const std::string& playerId) {
  const std::lock_guard lock(mutex_);
  seats_.Remove(playerId);
}

Dict LiveSeats::Of(const std::string& playerId) {
  const std::lock_guard lock(mutex_);
  const Dict* seat = seats_.Find(playerId);
  return seat ? *seat : Dict{};
}

void DefineLiveRooms(RoomServer& rooms, GameService& service, LiveRoomTiming timing, LiveSeats* seats) {
  RoomServer* server = &rooms;
  GameService* backend = &service;

  const auto record = [server, backend, seats](const PvPVerdict& verdict, std::function<void(Value)> done) {
    if (seats) {
      seats->Clear(verdict.winner);  // the match is over: no seat is left to take back
      seats->Clear(verdict.loser);
    }
    server->toBackend([backend, verdict, done] {
      List<Value> infos;
      for (const std::string& id : {verdict.winner, verdict.loser}) {
        if (id.empty() || !backend->players.Exists(id)) continue;  // a bot has no record
        try {
          infos.Add(backend->RunForPlayer(
              id, [&](CloudCall& call) { return Value(PvPMatches::Record(call, id == verdict.winner)); }));
        } catch (const std::exception& error) {
          Log::Error("The verdict of a match could not be written for {0}: {1}", id, error.what());
        }
      }
      done(Value(std::move(infos)));
    });
  };
  const PvPBattleRoom::Seater seat = [seats](const std::string& playerId, const std::string& roomId,
                                             const std::string& sessionId, const std::string& mod) {
    if (seats) seats->Set(playerId, Dict{{"roomId", roomId}, {"sessionId", sessionId}, {"mod", mod}});
  };
  rooms.Define("PvPBattle", [record, seat] { return std::make_unique<PvPBattleRoom>(record, seat); }, false);

  PvPLobbyRoom::Backend lobby;
  lobby.dealSeeds = [server, backend](const std::string& first, int firstDeck, const std::string& second,
                                      int secondDeck, std::function<void(std::string)> done) {
    server->toBackend([=] {
      try {
        const auto seedOf = [&](const std::string& id, int deck) {
          return backend->RunForPlayer(id, [&](CloudCall& call) { return Value(PvPMatches::MakeSeed(call, deck)); });
        };
        const Value one = seedOf(first, firstDeck);
        const Value two = second.empty() ? Value(BotSeed(one.AsMap())) : seedOf(second, secondDeck);
        done(BackendProtocol::Write(Dict{{"BattleSeeds", List<Value>{one, two}},
                                         {"GMVersion", "3.5.49"},
                                         {"MasterTableStamp", backend->master.TimeStamp()},
                                         {"GameMod", "PvP"}}));
      } catch (const std::exception& error) {
        Log::Warning("A match could not be dealt: {0}", error.what());
        done("");
      }
    });
  };
  lobby.seatBot = [server, timing](const std::string& battle, const std::string& botId) {
    PvPBot::Seat(*server, battle, botId, timing.botThinkMs);
  };
  lobby.botAfterMs = timing.botAfterMs;
  rooms.Define("PvPLobby", [lobby] { return std::make_unique<PvPLobbyRoom>(lobby); });

  const ChatRoom::NameOf nameOf = [server, backend](const std::string& playerId,
                                                    std::function<void(std::string)> done) {
    server->toBackend([backend, playerId, done] {
      std::string name;
      try {
        if (backend->players.Exists(playerId)) {
          name =
              backend->RunForPlayer(playerId, [](CloudCall& call) { return Value(call.user()->Nickname); }).ToString();
        }
      } catch (const std::exception& error) {
        Log::Warning("The name of a chatting player could not be read: {0}", error.what());
      }
      done(name);
    });
  };
  rooms.Define("ChatRoom", [nameOf] { return std::make_unique<ChatRoom>(nameOf); }, true, {"channel"});
}

void ForfeitLiveMatch(RoomServer& rooms, const std::string& playerId) {
  rooms.PostAll("PvPBattle", [playerId](Room& room) { static_cast<PvPBattleRoom&>(room).Forfeit(playerId); });
}
