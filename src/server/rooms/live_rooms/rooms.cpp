// The kinds of live room that the server defines, with their backends, and the seats of the matches.
#include "server/rooms/live_rooms.h"

#include "base/json.h"

#include "server/game_service.h"
#include "server/rooms/kept_matches.h"
#include "server/rooms/live_rooms/backends.h"
#include "server/rooms/pvp_bot.h"
#include "server/rooms/room_server.h"
#include "server/rooms/room_standing.h"
#include "server/rooms/room_tickets.h"

namespace {

constexpr const char* kPartners[] = {"Bramble", "Isolde"};  // who spars in the public channel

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

namespace {

// A ban made in the store while the server runs takes effect in the rooms within a second: the banned player's
// passes are refused from the moment of the ban (RoomTickets' standing), and here they are sent away from every room,
// which gives up a live match of theirs. A session that ends or is pushed out by a login elsewhere has its passes
// refused as well, and its connections closed as lost ones: a seat that waits for its player is taken back only with
// a pass that is good, such as the new session's.
void WatchStanding(RoomServer& rooms, std::shared_ptr<RoomStanding> standing, int64_t everyMs) {
  try {
    const RoomStanding::News news = standing->Look();
    for (const std::string& banned : news.banned) {
      Log::Info("The banned player {0} is sent away from the rooms", banned);
      rooms.SendAway(banned);
    }
    for (const std::string& login : news.endedLogins) rooms.CloseLogin(login);
  } catch (const std::exception& error) {
    Log::Warning("The bans and sessions could not be read: {0}", error.what());
  }
  rooms.Later(everyMs, [server = &rooms, standing, everyMs] { WatchStanding(*server, standing, everyMs); });
}

}  // namespace

void DefineLiveRooms(RoomServer& rooms, GameService& service, LiveRoomTiming timing, LiveSeats* seats) {
  RoomServer* server = &rooms;
  const auto standing = std::make_shared<RoomStanding>(service.options.dataFolder + "/vorendal.sqlite");
  rooms.Tickets().SetStanding(
      [standing](const std::string& playerId, const std::string& scope, const std::string& login) {
        return standing->InGoodStanding(playerId, scope, login);
      });
  WatchStanding(rooms, standing, 1000);
  // The matches are the rooms' own file, which no cloud call holds.
  const auto matches = std::make_shared<KeptMatches>(service.options.dataFolder + "/" + kMatchesFile);
  const PvPBattleRoom::Recorder record = LiveRooms::VerdictRecorder(rooms, service, seats, matches);
  const PvPBattleRoom::Seater seat = [seats](const std::string& playerId, const std::string& roomId,
                                             const std::string& sessionId, const std::string& mod) {
    if (!seats) return;
    if (roomId.empty()) return seats->Clear(playerId);
    seats->Set(playerId, Dict{{"roomId", roomId}, {"sessionId", sessionId}, {"mod", mod}});
  };
  const PvPBattleRoom::Dealer deal = LiveRooms::FriendlyDealer(rooms, service);
  matches->TakeOver(service.database);
  rooms.AtStop([matches] { matches->Close(); });
  const PvPBattleRoom::Keeper keeper{
      .keep = [matches](const std::string& roomId, const std::string& match, const std::string& seeds,
                        std::function<void()> written) { matches->Keep(roomId, match, seeds, std::move(written)); },
      .conclude = [matches](const std::string& roomId, const std::string& verdict,
                            std::function<void()> written) { matches->Conclude(roomId, verdict, std::move(written)); },
      .recorded = [matches](const std::string& roomId) { matches->Recorded(roomId); }};
  LiveRooms::RecordKeptVerdicts(rooms, service, matches);
  rooms.Define(
      "PvPBattle", [record, seat, deal, keeper] { return std::make_unique<PvPBattleRoom>(record, seat, deal, keeper); },
      false);
  for (const auto& [roomId, match] : matches->All()) {
    // Before the first call is answered: a game started anew finds its seat. Before the room is made, too: a match
    // whose last move ended it ends as it is played again, and lets its seats go after they were set.
    const Value kept = ParseJson(match);
    const Value sessions = kept.Get("sessions");
    for (const auto& [playerId, session] : sessions.AsMap())
      seat(playerId, roomId, session.ToString(), kept.Get("mod").ToString());
    rooms.Create("PvPBattle", {{"restore", match}, {"holdMs", timing.restoredHoldMs}}, roomId);
    // The server's own players of the match come back with it.
    for (const auto& [playerId, session] : sessions.AsMap()) {
      if (!service.players.Exists(playerId)) PvPBot::Seat(rooms, roomId, playerId, timing.botThinkMs);
    }
  }

  const PvPLobbyRoom::Backend lobby = LiveRooms::LobbyBackend(rooms, service, timing, seats, false, standing);
  const PvPLobbyRoom::Backend arena = LiveRooms::LobbyBackend(rooms, service, timing, seats, true, standing);
  rooms.Define("PvPLobby", [lobby] { return std::make_unique<PvPLobbyRoom>(lobby); });
  rooms.Define("ArenaLobby", [arena] { return std::make_unique<PvPLobbyRoom>(arena); });

  const TrainingLobbyRoom::Backend training = LiveRooms::TrainingBackend(rooms, service);
  rooms.Define("TrainingLobby", [training] { return std::make_unique<TrainingLobbyRoom>(training); }, true,
               {"channel"});
  const std::string publicLobby = rooms.Create("TrainingLobby", {{"channel", "public"}});
  for (const char* name : kPartners) {
    TrainingLobbyRoom::SeatPartner(rooms, publicLobby, std::string(TrainingLobbyRoom::kBotPrefix) + name,
                                   [server, timing](const std::string& battle, const std::string& botId) {
                                     PvPBot::Seat(*server, battle, botId, timing.botThinkMs);
                                   });
  }

  const ChatRoom::Backend chat = LiveRooms::ChatBackend(rooms, service, standing);
  rooms.Define("ChatRoom", [chat] { return std::make_unique<ChatRoom>(chat); }, true, {"channel"});
  GuildRooms::Define(rooms, LiveRooms::GuildBackend(rooms, service, standing));
  GuildBattles::Define(rooms, LiveRooms::GuildBattleBackend(rooms, service, timing));
}

void ForfeitLiveMatch(RoomServer& rooms, const std::string& playerId) {
  rooms.PostAll("PvPBattle", [playerId](Room& room) { static_cast<PvPBattleRoom&>(room).Forfeit(playerId); });
}
