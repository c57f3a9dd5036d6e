// The guilds' questions to the store: a guild room's log and chat, a guild battle's tile battles, duels and outcome,
// and the watch that opens each guild battle as its time comes.
#include "core/backend_protocol.h"
#include "core/record_copy.h"
#include "data/master/master_artifact.h"
#include "data/master/master_guild_battle.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/user_info.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/guild_battles.h"
#include "server/calls/guild_store.h"
#include "server/game_service.h"
#include "server/http/web_messages.h"
#include "server/rooms/guild_battle_bots.h"
#include "server/rooms/live_rooms/backends.h"
#include "server/rooms/pvp_bot.h"
#include "server/rooms/room_standing.h"

namespace LiveRooms {

namespace {

// A guild's log, oldest first; empty for a guild that is gone, and for a player who is not its member.
Value GuildLogsOldestFirst(CloudCall& call, const std::string& guildId) {
  const Ref<GuildInfo> guild = GuildStore(call).Find(guildId);
  List<Value> oldestFirst;
  if (guild && guild->IsGuildUser(call.user()->objectId)) {
    for (int i = guild->Logs.Count() - 1; i >= 0; --i) oldestFirst.Add(Value(Util::ObjectToDic(guild->Logs[i])));
  }
  return Value(oldestFirst);
}

// Keeps a member's line in the guild's log; a line that is not kept gives the refusal to tell its speaker.
Value KeepGuildChatLine(CloudCall& call, const std::string& guildId, const std::string& line) {
  GuildStore store(call);
  const std::string me = call.session().account.playerId;
  const Ref<GuildInfo> guild = store.OfPlayer(me);
  if (!guild || guild->objectId != guildId || !guild->IsGuildUser(me)) return Value("NotGuildMember");
  const Ref<UserInfo> user = call.user();
  if (call.now < user->ChatSilence) return Value("MSG_CHAT_SILENCE");
  store.AppendLog(*guild, "AddGuildChat", {{"UserId", me}, {"Nick", user->Nickname}, {"Msg", line}});
  return Value("");
}

decltype(GuildRooms::Backend::logs) GuildLogsReader(RoomServer* server, GameService* backend) {
  return [server, backend](const std::string& guildId, const std::string& playerId,
                           std::function<void(List<Value>)> done) {
    server->toBackend([backend, guildId, playerId, done] {
      List<Value> logs;
      try {
        if (backend->players.Exists(playerId)) {
          logs =
              backend
                  ->RunForPlayer(playerId, [guildId](CloudCall& call) { return GuildLogsOldestFirst(call, guildId); })
                  .AsList();
        }
      } catch (const std::exception& error) {
        Log::Warning("A guild's log could not be read: {0}", error.what());
      }
      done(logs);
    });
  };
}

decltype(GuildRooms::Backend::chat) GuildChatKeeper(RoomServer* server, GameService* backend,
                                                    std::shared_ptr<RoomStanding> standing) {
  return [server, backend, standing](const std::string& guildId, const std::string& playerId, const std::string& line,
                                     std::function<void(std::string)> refused) {
    server->toBackend([server, backend, standing, guildId, playerId, line, refused] {
      std::string refusal;
      try {
        if (!standing->InGoodStanding(playerId, guildId)) {
          server->SendAway(playerId, guildId);
          return;  // a banned player's line, or one of a member who is no longer
        }
        refusal =
            backend->players.Exists(playerId)
                ? backend
                      ->RunForPlayer(
                          playerId, [guildId, line](CloudCall& call) { return KeepGuildChatLine(call, guildId, line); })
                      .ToString()
                : "NotGuildMember";
      } catch (const std::exception& error) {
        Log::Warning("A guild chat line could not be kept: {0}", error.what());
        refusal = "ERROR_TRY_AGAIN_LATER";
      }
      if (!refusal.empty()) refused(refusal);
    });
  };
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
        if (firstHouse && secondHouse) throw ArgumentError("Two house players never duel");
        const Value human = firstHouse ? seedOf(second, secondDeck) : seedOf(first, firstDeck);
        const auto other = [&](const std::string& id, int deck, bool house) {
          return house ? Value(BotSeed(human.AsMap(), id, kBotNames[Secrets::RandomBelow(std::size(kBotNames))]))
                       : seedOf(id, deck);
        };
        const Value one = firstHouse ? other(first, firstDeck, true) : human;
        const Value two = firstHouse ? human : other(second, secondDeck, secondHouse);
        // The duel's room names its guild battle, which its verdict counts in also after a stop.
        battle = server->Create("PvPBattle", {{"seeds", SeedsPacket(*backend, {one, two}, "GuildPvP")},
                                              {"battle", GuildBattles::BattleOfDuellist(first)}});
        for (const std::string& id : {first, second}) {
          if (GuildBattles::IsHouse(id)) PvPBot::Seat(*server, battle, id, timing.botThinkMs);
        }
      } catch (const std::exception& error) {
        Log::Warning("A guild battle's duel could not be dealt: {0}", error.what());
        battle.clear();
      }
      done(battle);
    });
  };
}

// A member's battle on a tile: its seed, or the refusal that the player is told.
decltype(GuildBattles::Backend::dealTileBattle) TileBattleDealer(RoomServer* server, GameService* backend) {
  return [server, backend](const std::string& playerId, int deck, const Ref<Tile>& tile, const List<int>& artifacts,
                           std::function<void(std::string, std::string)> done) {
    server->toBackend([=] {
      std::string seed;
      std::string refusal;
      try {
        seed = backend
                   ->RunForPlayer(playerId,
                                  [&](CloudCall& call) {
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
}

// A house player's battle on a tile, dealt from a member's deck that it mirrors.
decltype(GuildBattles::Backend::dealHouseTileBattle) HouseTileBattleDealer(RoomServer* server, GameService* backend) {
  return [server, backend](const std::string& houseId, const std::string& houseName, const std::string& dealer,
                           int dealerDeck, const Ref<Tile>& tile, const List<int>& artifacts,
                           std::function<void(std::string)> done) {
    server->toBackend([=] {
      std::string seed;
      try {
        const Value dealt = backend->RunForPlayer(dealer, [&](CloudCall& call) {
          return Value(GuildBattleWeek::DealTileBattle(call, dealerDeck, *tile, artifacts));
        });
        if (dealt.IsMap() && !dealt.AsMap().Empty()) {
          seed = BackendProtocol::Write(Value(BotSeed(dealt.AsMap(), houseId, houseName)));
        }
      } catch (const std::exception& error) {
        Log::Warning("A house player's tile battle could not be dealt: {0}", error.what());
      }
      done(seed);
    });
  };
}

decltype(GuildBattles::Backend::record) GuildBattleRecorder(RoomServer* server, GameService* backend) {
  return [server, backend](const GuildBattleSetup& setup, const GuildBattleOutcome& outcome,
                           std::function<void(Value)> done) {
    server->toBackend([=] {
      Value record;
      try {
        record = GuildBattleWeek::Record(*backend, setup, outcome);
      } catch (const std::exception& error) {
        Log::Error("The outcome of guild battle {0} could not be written: {1}", outcome.matchId, error.what());
      }
      done(record);
    });
  };
}

}  // namespace

// The guild rooms' questions to the store, each on the backend's thread.
GuildRooms::Backend GuildBackend(RoomServer& rooms, GameService& service, std::shared_ptr<RoomStanding> standing) {
  GuildRooms::Backend guild;
  guild.logs = GuildLogsReader(&rooms, &service);
  guild.chat = GuildChatKeeper(&rooms, &service, std::move(standing));
  return guild;
}

// The guild battles' questions to the store, each on the backend's thread.
GuildBattles::Backend GuildBattleBackend(RoomServer& rooms, GameService& service, LiveRoomTiming timing) {
  RoomServer* server = &rooms;
  GuildBattles::Backend battles;
  battles.dealTileBattle = TileBattleDealer(server, &service);
  battles.dealHouseTileBattle = HouseTileBattleDealer(server, &service);
  battles.dealDuel = GuildDuelDealer(rooms, service, timing);
  battles.record = GuildBattleRecorder(server, &service);
  battles.seatHouse = [server, timing](const std::string& roomId, const GuildBattleSetup::Side& side) {
    GuildBattleBots::Seat(*server, roomId, side, 10 * timing.botThinkMs);
  };
  return battles;
}

}  // namespace LiveRooms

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
