#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "core/backend_protocol.h"
#include "server/game_service.h"
#include "server/http/call_lanes.h"
#include "server/http/http_listener.h"
#include "server/rooms/guild_battle_room.h"
#include "server/rooms/guild_rooms.h"
#include "server/rooms/heard_lines.h"
#include "server/rooms/house_chat.h"
#include "server/rooms/house_guild_chat.h"
#include "server/rooms/live_rooms.h"
#include "server/rooms/room_server.h"
#include "server/rooms/room_tickets.h"

namespace {

// The folder that the game gives its own child server.
std::string DefaultDataFolder() {
  const auto variable = [](const char* name) { return std::string(std::getenv(name) ? std::getenv(name) : ""); };
  const std::string dataHome = variable("XDG_DATA_HOME");
  return (dataHome.starts_with('/') ? dataHome : variable("HOME") + "/.local/share") + "/vorendal/server";
}

// A test's clock, which its parent may move on by a line "clock TIME" (universal), from where it runs on.
std::atomic<double> movedSeconds = 0;

void StartTestClock(const std::string& clockStart) {
  const DateTime start = DateTime::ParseUtc(clockStart);
  const double began = Clock::MonotonicSeconds();
  Clock::SetSource([start, began] { return start.AddSeconds(Clock::MonotonicSeconds() - began + movedSeconds); });
}

void MoveTestClock(const std::string& line) {
  if (!line.starts_with("clock ")) return;
  try {
    movedSeconds = movedSeconds + (DateTime::ParseUtc(line.substr(6)) - DateTime::UtcNow()).TotalSeconds();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vorendal-server: %s\n", error.what());
  }
}

// What the backend asks of the live rooms: the seats of live matches, the chats, the guild battles and their news.
void ConnectRooms(ServiceOptions& options, std::optional<RoomServer>& rooms, LiveSeats& seats) {
  options.forfeitLiveMatch = [&rooms, &seats](const std::string& playerId) {
    seats.Clear(playerId);
    ForfeitLiveMatch(*rooms, playerId);
  };
  options.liveSeatOf = [&seats](const std::string& playerId) { return seats.Of(playerId); };
  options.houseChat = [&rooms](const std::string& playerId, const std::string& channel, const std::string& line) {
    HouseChat::Say(*rooms, playerId, channel, line);
  };
  options.houseGuildChat = [&rooms](const std::string& playerId, const std::string& guildId, const std::string& ticket,
                                    const std::string& line) {
    HouseGuildChat::Say(*rooms, playerId, guildId, ticket, line);
  };
  options.openGuildBattle = [&rooms](const GuildBattleSetup& setup) { GuildBattles::Open(*rooms, setup); };
  options.guildNews = [&rooms](const std::string& guildId, const std::string& type, const Value& body) {
    GuildRooms::Tell(*rooms, guildId, type, body);
  };
}

// The rooms listen where they did before the server last stopped, when that port is free: a game in the middle of a
// match takes its seat back at the address it knows, in the room made again from what the match kept.
void StartRooms(std::optional<RoomServer>& rooms, RoomTickets& tickets, const std::string& dataFolder, int threads) {
  const std::string portFile = dataFolder + "/room_port";
  const std::optional<std::string> kept = File::TryRead(portFile);
  const int port = kept ? Text::TryParseInt(Text::Trim(*kept)).value_or(0) : 0;
  if (port > 0 && port < 65536) {
    try {
      rooms.emplace(tickets, port, threads, true);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "vorendal-server: the rooms' port %d of before is taken: %s\n", port, error.what());
    }
  }
  if (!rooms) rooms.emplace(tickets, 0, threads, true);
  const std::string address = rooms->Address();
  try {
    if (!File::IsFolder(dataFolder)) File::MakeFolder(dataFolder);
    File::WriteAtomic(portFile, address.substr(address.rfind(':') + 1));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vorendal-server: the rooms' port is not kept: %s\n", error.what());
  }
}

// The backend's threads: each session's calls in order, different sessions' side by side.
int BackendThreads() { return std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 2, 8); }

void ConnectListener(ServiceOptions& options, HttpListener& listener, CallLanes& lanes) {
  // Passwords are hashed on the listener's workers, so that the backend's threads answer other calls meanwhile.
  options.offload = [&listener, &lanes](std::function<void()> work, std::function<void()> then) {
    listener.Offload(std::move(work), [&lanes, then = std::move(then)] { lanes.Run(then); });
  };
  // The seated players play their day while no player's call waits, and say so when they are done.
  options.whenIdle = [&lanes](std::function<bool()> work) { lanes.WhenIdle(std::move(work)); };
  options.botsPlayed = [] {
    std::printf("%s\n", BackendProtocol::kBotsPlayedLine);
    std::fflush(stdout);
  };
}

}  // namespace

int main(int argc, char** argv) {
  ServiceOptions options{.dataFolder = DefaultDataFolder(), .contentFolder = Paths::SourceDir() + "/content"};
  int port = 0;
  bool isChild = false;

  CLI::App commandLine("The backend and content server of Vorendal. It listens on the loopback interface only.");
  commandLine.set_version_flag("--version", VORENDAL_VERSION);
  commandLine.add_option("--data-dir", options.dataFolder, "Holds the store and the outbox")->capture_default_str();
  commandLine.add_option("--content-dir", options.contentFolder, "Holds master/, server/ and cdn/");
  commandLine.add_option("--port", port, "The default is a free one")->check(CLI::Range(0, 65535));
  commandLine.add_flag("--child", isChild, "End when the standard input closes");
  commandLine.add_option("--bots", options.bots, "Other players to seat, who play the running events between calls")
      ->check(CLI::Range(0, 1000));
  std::string clockStart;
  commandLine.add_option("--clock", clockStart, "For tests: the universal time at which the clock starts, and runs on");
  int roomThreads = 0;
  commandLine.add_option("--room-threads", roomThreads, "Threads of the live rooms; 0 is one for each core")
      ->capture_default_str()
      ->check(CLI::Range(0, 256));
  LiveRoomTiming timing;
  commandLine.add_option("--pvp-bot-after", timing.botAfterMs, "Milliseconds a player waits alone for a duel")
      ->capture_default_str()
      ->check(CLI::Range(int64_t{0}, int64_t{3'600'000}));
  commandLine
      .add_option("--pvp-accept", timing.acceptMs, "Milliseconds the players of a proposed duel have to accept it")
      ->capture_default_str()
      ->check(CLI::Range(int64_t{1'000}, int64_t{600'000}));
  CLI11_PARSE(commandLine, argc, argv);

  std::signal(SIGPIPE, SIG_IGN);
  try {
    if (!clockStart.empty()) StartTestClock(clockStart);
    HttpListener listener(port);
    if (isChild) {
      listener.StopWhenInputCloses([testClock = !clockStart.empty()](const std::string& line) {
        if (testClock) MoveTestClock(line);
      });
    }
    options.address = listener.Address();
    // Before the loading, so that a waiting game can go on; its first requests queue up meanwhile.
    std::printf("vorendal-server is listening on %s\n", options.address.c_str());
    std::fflush(stdout);

    // The live rooms run beside the backend, on threads of their own, and end before it.
    RoomTickets tickets;
    std::optional<RoomServer> rooms;
    StartRooms(rooms, tickets, options.dataFolder, roomThreads);
    options.roomAddress = rooms->Address();
    options.roomTickets = &tickets;
    HeardLines heardChat(options.dataFolder + "/" + HeardLines::kFile);
    options.heardChat = &heardChat;
    LiveSeats seats;
    ConnectRooms(options, rooms, seats);
    CallLanes lanes(BackendThreads(), {});
    ConnectListener(options, listener, lanes);
    GameService service(std::move(options));
    // The rooms' work with the store runs in a lane of its own, in the order that they asked for it.
    rooms->toBackend = [&lanes](std::function<void()> work) { lanes.Add("rooms", std::move(work), false); };
    DefineLiveRooms(*rooms, service, timing, &seats);
    rooms->Open();  // the matches that a stop left are made again: the games that come back find them
    WatchGuildBattles(*rooms, service);
    listener.Run(HttpListener::Handler([&](WebRequest request, HttpListener::Respond respond) {
      // The master data, once made, is handed out as it was written, here and at once.
      if (auto kept = service.KeptMasterDataAnswer(request)) return respond({.sharedBody = std::move(kept)});
      const std::string lane = service.LaneOf(request);
      // Answered on the listener's thread, which owns the connections.
      const auto answer = [&listener, respond](WebReply reply) {
        listener.Post([respond, reply = std::move(reply)]() mutable { respond(std::move(reply)); });
      };
      const CallLanes::Taken taken =
          lanes.Add(lane, [&service, request = std::move(request), answer] { service.Handle(request, answer); });
      if (taken != CallLanes::Taken::Yes) {
        respond(WebReply::Failure(BackendProtocol::kBusyStatus, BackendProtocol::kServerBusy));
      }
    }));
    lanes.Stop();  // before the rooms, whose work it runs
    rooms.reset();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vorendal-server: %s\n", error.what());
    return 1;
  }
}
