// The attacks on the server's doors, run again against a real server process, with what each cost it: joins of the
// rooms that are turned away, a shortage of files on both of its ports, a flood of logins, live moves in a flood of
// master-data calls, jammers in the ranked lobby, passes held past their bounds, their sessions or their accounts,
// the chat's made-up channels, hops and hidden letters, wrong passwords from another device, a flood of master-data
// calls that are never read and callers that loop beside another player's calls, and a kill in the middle of a live
// match.
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <iostream>
#include <thread>

#include "base/json.h"
#include "battle/model/user_action.h"
#include "core/backend_protocol.h"
#include "data/client/local_server.h"
#include "data/master/master_source.h"
#include "data/master/master_table.h"
#include "dev/commands.h"
#include "dev/room_kit.h"

namespace {

using namespace RoomKit;

// The server's processor time and resident memory, from /proc.
double CpuSecondsOf(int pid) {
  const auto stat = File::TryRead(Format("/proc/{0}/stat", pid));
  if (!stat) return 0;
  const List<std::string> fields = Text::Split(stat->substr(stat->rfind(')') + 2), " ");
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;  // utime and stime
}

double ResidentMbOf(int pid) {
  const auto status = File::TryRead(Format("/proc/{0}/status", pid));
  if (!status) return 0;
  for (const std::string& line : Text::Split(*status, "\n")) {
    if (line.starts_with("VmRSS:")) return std::stod(Text::Trim(line.substr(6))) / 1024;
  }
  return 0;
}

// The processor share of the server over a few seconds, in percent of one core.
double CpuShareOver(int pid, double seconds) {
  const double before = CpuSecondsOf(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return (CpuSecondsOf(pid) - before) / seconds * 100;
}

void RefusedJoins(LocalServer& server, const Player& ann, int joins) {
  const int pid = server.ProcessId();
  const double before = ResidentMbOf(pid);
  const double started = Seconds();
  std::atomic<int> next = 0;
  std::atomic<int> refused = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = next++; i < joins; i = next++) {
        try {
          RoomSocket socket(ann.roomAddress);
          socket.Send(JoinFrame("ChatRoom", {{"objectId", "nobody"}, {"channel", Format("made up {0}", i)}}));
          const auto answer = socket.Joined();
          if (answer && answer->Contains("error")) ++refused;
        } catch (const std::exception&) {
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const double seconds = Seconds() - started;
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double after = ResidentMbOf(pid);
  const double joinStarted = Seconds();
  RoomSocket real(ann.roomAddress);
  real.Send(JoinFrame("ChatRoom", {{"objectId", ann.id}, {"ticket", ann.ticket}, {"channel", "English"}}));
  const auto joined = real.Joined();
  std::cout << Format(
      "refused joins: {0} of {1} refused in {2:F1} s; server memory {3:F0} MB before, {4:F0} MB after; a real chat "
      "join then took {5:F1} ms ({6})\n",
      refused.load(), joins, seconds, before, after, (Seconds() - joinStarted) * 1000,
      joined && joined->Contains("joined") ? "joined" : "not joined");
}

void FileShortage(LocalServer& server, const Player& ann, int port) {
  const int pid = server.ProcessId();
  rlimit limit{};
  prlimit(pid, RLIMIT_NOFILE, nullptr, &limit);
  const rlimit saved = limit;
  limit.rlim_cur = 300;
  prlimit(pid, RLIMIT_NOFILE, &limit, nullptr);
  const int roomPort = std::stoi(ann.roomAddress.substr(ann.roomAddress.rfind(':') + 1));
  for (const auto& [name, target] : {std::pair{"room", roomPort}, {"HTTP", port}}) {
    List<int> idle;
    for (int i = 0; i < 400; ++i) {
      const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(target))};
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (socket < 0 || connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (socket >= 0) close(socket);
        break;
      }
      idle.Add(socket);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Reply call = Post(port, "functions/GetPvPLobbyAddress", {}, ann.token);
    const double joinStarted = Seconds();
    std::string join = "not joined";
    try {
      RoomSocket socket(ann.roomAddress);
      socket.Send(JoinFrame("ChatRoom", {{"objectId", ann.id}, {"ticket", ann.ticket}, {"channel", "English"}}));
      const auto joined = socket.Joined(20);
      if (joined && joined->Contains("joined")) join = "joined";
    } catch (const std::exception&) {
    }
    const double joinMs = (Seconds() - joinStarted) * 1000;
    const double share = CpuShareOver(pid, 3);
    std::cout << Format(
        "files short, {0} idle callers on the {1} port: server CPU {2:F0}% of a core over 3 s; an HTTP call took "
        "{3:F0} ms (status {4}); a room join took {5:F0} ms ({6})\n",
        idle.Count(), name, share, call.ms, call.status, joinMs, join);
    for (const int socket : idle) close(socket);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  prlimit(pid, RLIMIT_NOFILE, &saved, nullptr);
}

void LoginFlood(LocalServer& server, int port) {
  const int pid = server.ProcessId();
  Post(port, "signup", {{"username", "owner-device"}, {"password", "the right one"}});
  const auto ownerLogin = [&] {
    List<double> times;
    List<int> statuses;
    for (int i = 0; i < 10; ++i) {
      const Reply login = Post(port, "login", {{"username", "owner-device"}, {"password", "the right one"}});
      times.Add(login.ms);
      statuses.Add(login.status);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    times.Sort();
    return std::pair{times[times.Count() / 2], statuses.All([](int status) { return status == 200; })};
  };
  const auto [quietMs, quietOk] = ownerLogin();
  std::atomic<bool> flooding = true;
  std::atomic<int> sent = 0, hashed = 0, turnedAway = 0;
  std::vector<std::thread> flood;
  for (int t = 0; t < 16; ++t) {
    flood.emplace_back([&, t] {
      for (int i = 0; flooding; ++i) {
        const Reply login = Post(port, "login", {{"username", Format("guess-{0}-{1}", t, i)}, {"password", "guess"}});
        ++sent;
        if (login.status == 401) ++hashed;
        if (login.status == 429) ++turnedAway;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double share = CpuShareOver(pid, 3);
  const auto [floodMs, floodOk] = ownerLogin();
  flooding = false;
  for (std::thread& thread : flood) thread.join();
  std::cout << Format(
      "login flood, 16 callers: server CPU {0:F0}% of a core; the owner's right login {1:F0} ms median before the "
      "flood ({2}), {3:F0} ms during it ({4}); of {5} guesses {6} hashed, {7} turned away unhashed\n",
      share, quietMs, quietOk ? "all let in" : "some refused", floodMs, floodOk ? "all let in" : "some refused",
      sent.load(), hashed.load(), turnedAway.load());
}

// Sockets that watch a live match and never read what it tells them: the joined state with both seeds, then its
// heartbeats and patches. A ticket serves a few of them, so they come from many players.
void SocketsThatNeverRead(LocalServer& server, int port, Player ann, Player bob, int sockets, double seconds);

std::string Said(const std::optional<Value>& result, const std::string& annId) {
  if (!result) return "none heard";
  const std::string winner = result->Get("Winner").ToString();
  return Format("winner {0}, \"{1}\"",
                winner.empty()    ? "nobody"
                : winner == annId ? "Ann"
                                  : "Bob",
                result->Get("Error").ToString());
}

// Live moves while callers flood the backend with master-data calls: some read their answers again and again, and
// 400 ask once and never read. The room's keep waits for no cloud call, so the moves go through as when it is quiet.
void MovesInAMasterDataFlood(LocalServer& server, int port, const Player& ann, const Player& bob) {
  std::vector<double> quiet = RelayTimes(port, ann, bob, 40);
  double cpu = 0;
  int unread = 0, answered = 0;
  std::vector<double> flooded;
  {
    MasterDataFlood flood(port, 16, 4000);  // as many in flight as in the flood of the other player's calls
    std::this_thread::sleep_for(std::chrono::seconds(1));
    cpu = CpuShareOver(server.ProcessId(), 1);
    flooded = RelayTimes(port, ann, bob, 100);
    unread = flood.Unread();
    answered = flood.Answered();
  }
  std::cout << Format(
      "live moves, quiet: {0}; in a flood of master-data calls (16 callers in a loop, {1} asked and never read; "
      "{2} answered, server CPU {3:F0}% of a core): {4}\n",
      Spread(quiet), unread, answered, cpu, Spread(flooded));
}

// Jammers in the ranked lobby, come first: one who never accepts and comes back each time it is sent out, one who
// names a deck it lacks, and one deleted while it searches. Real searchers come one after another; each must meet
// another or the bot within the time.
void LobbyJammers(int port, const Player& caller) {
  // After the flood before, once the backend answers as usual again: the deals are its work.
  for (int tries = 0; tries < 60 && Post(port, "functions/FetchUserInfo", {}, caller.token, true).ms > 200; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::atomic<bool> jamming = true;
  std::atomic<int> sentOut = 0;
  std::vector<std::thread> jammers;
  for (int kind = 0; kind < 3; ++kind) {
    jammers.emplace_back([&, kind] {
      try {
        Player jammer = SignUp(port, Format("door-attacks-jammer-{0}", kind));
        for (int round = 0; jamming; ++round) {
          if (round > 0) NewTicket(port, jammer);
          if (jammer.ticket.empty()) return;  // the deleted one gets no pass
          RoomSocket lobby(jammer.roomAddress);
          lobby.Send(JoinFrame(
              "PvPLobby", {{"objectId", jammer.id}, {"ticket", jammer.ticket}, {"settingIndex", kind == 1 ? 7 : 0}}));
          if (kind == 2) Post(port, "functions/DeleteAccount", {}, jammer.token);
          while (jamming && !lobby.Closed()) lobby.Next(0.5);
          if (lobby.Closed()) ++sentOut;
        }
      } catch (const std::exception& error) {
        std::cout << "  a jammer stopped: " << error.what() << "\n";
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::atomic<int> matched = 0, botted = 0;
  std::vector<double> waits, offers;  // until the match, and until the booking that made it
  std::mutex mutex;
  std::vector<std::thread> searchers;
  for (int i = 0; i < 9; ++i) {
    const Player real = SignUp(port, Format("door-attacks-searcher-{0}", i));
    searchers.emplace_back([&, real] {
      try {
        RoomSocket lobby(real.roomAddress);
        lobby.Send(JoinFrame("PvPLobby", {{"objectId", real.id}, {"ticket", real.ticket}, {"settingIndex", 0}}));
        const double began = Seconds();
        double offered = 0;
        while (Seconds() < began + 30 && !lobby.Closed()) {
          const auto frame = lobby.Next(1);
          if (!frame) continue;
          const std::string type = frame->Get("message").ToString();
          if (type == "Booking") {
            offered = Seconds();
            lobby.SendMessage("Accept");
          }
          if (type != "RoomInfo") continue;
          RoomSocket battle(frame->Get("body").Get("address").ToString());
          battle.Send(JoinFrame(frame->Get("body").Get("roomId").ToString(),
                                {{"objectId", real.id}, {"ticket", frame->Get("body").Get("ticket")}}, "id"));
          battle.Joined();
          const Value players = battle.state.IsList() ? battle.state.AsList()[1] : Value();
          const bool bot = players.IsMap() &&
                           players.AsMap().Keys().Any([](const std::string& id) { return id.starts_with("Bot"); });
          ++(bot ? botted : matched);
          std::lock_guard lock(mutex);
          waits.push_back((Seconds() - began) * 1000);
          offers.push_back((offered - began) * 1000);
          battle.Send(Value(Dict{{"leave", true}}));
          return;
        }
      } catch (const std::exception& error) {
        std::cout << "  a searcher stopped: " << error.what() << "\n";
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
  for (std::thread& thread : searchers) thread.join();
  jamming = false;
  for (std::thread& thread : jammers) thread.join();
  std::cout << Format(
      "lobby with 3 jammers (never accepts, a deck it lacks, deleted while searching): of 9 searchers {0} met another "
      "and {1} the bot, {2} waited in vain; jammers sent out {3} times; until the booking that held {4}; until the "
      "match {5}\n",
      matched.load(), botted.load(), 9 - matched - botted, sentOut.load(), Spread(offers), Spread(waits));
}

// Seats and passes of one player: many passes, each opening as many chat seats as it may; then passes of a session
// pushed out by a login elsewhere and of an account deleted, which must open nothing.
void PassBounds(int port) {
  Player hog = SignUp(port, "door-attacks-hog");
  List<std::unique_ptr<RoomSocket>> held;
  int refused = 0;
  for (int pass = 0; pass < 40; ++pass) {
    NewTicket(port, hog);
    for (int i = 0; i < 8; ++i) {
      auto socket = std::make_unique<RoomSocket>(hog.roomAddress);
      socket->Send(JoinFrame("ChatRoom", {{"objectId", hog.id}, {"ticket", hog.ticket}, {"channel", "English"}}));
      const auto answer = socket->Joined(5);
      if (answer && answer->Contains("joined")) {
        held.Add(std::move(socket));
      } else {
        ++refused;
      }
    }
  }
  const auto joins = [&](const Player& player) {
    RoomSocket socket(player.roomAddress);
    socket.Send(JoinFrame("ChatRoom", {{"objectId", player.id}, {"ticket", player.ticket}, {"channel", "English"}}));
    const auto answer = socket.Joined(5);
    return answer && answer->Contains("joined");
  };
  Player pushed = SignUp(port, "door-attacks-pushed");
  Post(port, "login", {{"username", pushed.name}, {"password", "the right one"}});  // another device
  const bool pushedJoins = joins(pushed);
  Player deleted = SignUp(port, "door-attacks-deleted");
  Post(port, "functions/DeleteAccount", {}, deleted.token);
  const bool deletedJoins = joins(deleted);
  std::cout << Format(
      "one player's 40 passes, 8 chat joins each: {0} seats held, {1} refused; a pushed-out session's pass {2}; a "
      "deleted account's pass {3}\n",
      held.Count(), refused, pushedJoins ? "joined" : "refused", deletedJoins ? "joined" : "refused");
}

// The chat: joins of channels that the server does not offer, a speaker who hops channels to flood, and a line of
// control letters, escapes, a direction override and line breaks.
void ChatAttacks(LocalServer& server, int port) {
  const int pid = server.ProcessId();
  Player mouth = SignUp(port, "door-attacks-mouth");
  const double before = ResidentMbOf(pid);
  int made = 0;
  for (int i = 0; i < 5000; ++i) {
    if (i % 8 == 0) NewTicket(port, mouth);
    RoomSocket socket(mouth.roomAddress);
    socket.Send(
        JoinFrame("ChatRoom", {{"objectId", mouth.id}, {"ticket", mouth.ticket}, {"channel", Format("c{0}", i)}}));
    const auto answer = socket.Joined(5);
    if (answer && answer->Contains("joined")) ++made;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double after = ResidentMbOf(pid);
  NewTicket(port, mouth);
  RoomSocket english(mouth.roomAddress), second(mouth.roomAddress);
  english.Send(JoinFrame("ChatRoom", {{"objectId", mouth.id}, {"ticket", mouth.ticket}, {"channel", "English"}}));
  second.Send(JoinFrame("ChatRoom", {{"objectId", mouth.id}, {"ticket", mouth.ticket}, {"channel", "English_ II"}}));
  english.Joined();
  second.Joined();
  const auto heard = [](RoomSocket& socket) {
    std::string what = "nothing";
    socket.Until(
        [&](const Value& frame) {
          const std::string type = frame.Get("message").ToString();
          if (type == "ChatMsg") what = "said \"" + frame.Get("body").Get("Msg").Get("Msg").ToString() + "\"";
          if (type == "ChatRefused") what = "refused " + frame.Get("body").ToString();
          return type == "ChatMsg" || type == "ChatRefused";
        },
        3);
    return what;
  };
  english.SendMessage("ChatMsg", "bell\a nul\x01 \x1b[2J \u202Eevil\r\nline");
  const std::string hidden = heard(english);
  List<std::string> hops;
  for (int i = 0; i < 6; ++i) {
    RoomSocket& room = i % 2 == 0 ? second : english;
    room.SendMessage("ChatMsg", Format("hop {0}", i));
    hops.Add(heard(room));
  }
  std::cout << Format(
      "chat: 5,000 joins of channels not offered made {0} rooms, server memory {1:F0} MB before, {2:F0} MB after; a "
      "line of hidden letters {3}; six lines hopping two channels: {4}\n",
      made, before, after, hidden, Text::Join(hops, ", "));
}

// The server is killed in the middle of a live match and started again on its port: both players come back, one
// does, or neither.
void KillsInLiveMatches(std::optional<LocalServer>& server, const std::string& folder, Player ann, Player bob) {
  const int port = server->Port();
  for (const char* backComes : {"both", "one", "neither"}) {
    for (Player* player : {&ann, &bob}) NewTicket(port, *player);  // the passes of before the kill are gone
    LiveMatch match = StartLiveMatch(ann, bob);
    const int annWins = PvPWinsOf(port, ann), bobWins = PvPWinsOf(port, bob);
    server->Kill();
    match.one.reset();
    match.two.reset();
    server.reset();
    server.emplace(LocalServer::Options{.dataFolder = folder, .port = port, .errorLog = folder + "/restarted.log"});
    std::string annSaw = "did not come back", bobSaw = "did not come back";
    std::unique_ptr<RoomSocket> annBack, bobBack;
    if (std::string_view(backComes) != "neither") annBack = TakeSeatBack(port, ann, annSaw);
    if (std::string_view(backComes) == "both") bobBack = TakeSeatBack(port, bob, bobSaw);
    if (bobBack) annBack->Send(Value(Dict{{"leave", true}}));  // and then Ann quits: her loss
    std::optional<Value> result;
    RoomSocket* watching = bobBack ? bobBack.get() : annBack.get();
    if (watching) {
      if (watching->Until([&](const Value&) { return ResultOf(watching->state).has_value(); }, 30))
        result = ResultOf(watching->state);
    } else {
      std::this_thread::sleep_for(std::chrono::seconds(22));  // the seats' wait for their players
    }
    std::string afterwards;
    TakeSeatBack(port, ann, afterwards);
    if (const auto log = File::TryRead(folder + "/restarted.log");
        log && !annBack && std::string_view(backComes) != "neither")
      std::cout << "  the restarted server said: " << log->substr(0, 2000) << "\n";
    std::cout << Format(
        "kill in a live match, {0} back: Ann {1}; Bob {2}; the room's verdict: {3}; then Ann's seat road: {4}; PvP "
        "wins Ann {5} -> {6}, Bob {7} -> {8}\n",
        backComes, annSaw, bobSaw, Said(result, ann.id), afterwards, annWins, PvPWinsOf(port, ann), bobWins,
        PvPWinsOf(port, bob));
  }
}

void SocketsThatNeverRead(LocalServer& server, int port, Player ann, Player bob, int sockets, double seconds) {
  const int pid = server.ProcessId();
  for (Player* player : {&ann, &bob}) NewTicket(port, *player);
  LiveMatch match = StartLiveMatch(ann, bob);
  List<Player> watchers;
  for (int i = 0; i * 8 < sockets; ++i) watchers.Add(SignUp(port, Format("door-attacks-watcher-{0}", i)));
  const double before = ResidentMbOf(pid);
  List<std::unique_ptr<RoomSocket>> hung;
  int seated = 0;
  for (int i = 0; i < sockets; ++i) {
    const Player& watcher = watchers[i / 8];
    auto socket = std::make_unique<RoomSocket>(watcher.roomAddress);
    socket->ShrinkReceiveBuffer();
    socket->Send(
        JoinFrame(match.roomId, {{"objectId", watcher.id}, {"ticket", watcher.ticket}, {"observe", true}}, "id"));
    hung.Add(std::move(socket));
    ++seated;
  }
  // The room tells every seat its heartbeat each second, and the match's changes.
  double peak = before;
  const double end = Seconds() + seconds;
  while (Seconds() < end) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    peak = std::max(peak, ResidentMbOf(pid));
  }
  std::cout << Format(
      "{0} sockets that never read, watching a live match for {1:F0} s: server memory {2:F0} MB before, {3:F0} MB at "
      "most, {4:F0} MB at the end\n",
      seated, seconds, before, peak, ResidentMbOf(pid));
  for (RoomSocket* player : {match.one.get(), match.two.get()}) player->Send(Value(Dict{{"leave", true}}));
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the match is over, and its seats are let go
}

// The median and the 99th percentile of a player's "FetchUserInfo", timed one after another at a game's pace, well
// within a session's bounds, with the failures seen.
struct Timings {
  double median = 0, p99 = 0;
  int calls = 0, failed = 0;
};

// A minute at most: a server that keeps the player waiting has told what it would.
Timings TimeFetches(int port, const Player& player, int calls) {
  List<double> times;
  Timings timings;
  const double end = Seconds() + 60;
  for (int i = 0; i < calls && Seconds() < end; ++i, ++timings.calls) {
    const Reply reply = Post(port, "functions/FetchUserInfo", {}, player.token);
    times.Add(reply.ms);
    if (reply.status != 200) ++timings.failed;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  times.Sort();
  timings.median = times[times.Count() / 2];
  timings.p99 = times[std::min(times.Count() - 1, times.Count() * 99 / 100)];
  return timings;
}

std::string Told(const Timings& timings) {
  return Format("median {0:F1} ms, p99 {1:F1} ms of {2} calls{3}", timings.median, timings.p99, timings.calls,
                timings.failed ? Format(", {0} failed", timings.failed) : std::string());
}

// A socket that asks for the whole master data (about 120 kB) and never reads the answer: its receive buffer is shrunk
// before it connects, so the answer stays on its way.
int MasterDataAsker(int port, const std::string& token) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return -1;
  const int small = 4096;
  setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port))};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(socket);
    return -1;
  }
  const std::string body = BackendProtocol::Write(Value(Dict{{"TimeTableJson", "[]"}}));
  std::string request = Format(
      "POST /backend/functions/FetchUpdatedMasterData3 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
      "application/json\r\n{0}: {1}\r\nContent-Length: {2}\r\n",
      BackendProtocol::kApplicationIdHeader, BackendProtocol::kApplicationIds.back(), body.size());
  if (!token.empty()) request += Format("{0}: {1}\r\n", BackendProtocol::kSessionHeader, token);
  request += "\r\n" + body;
  if (::send(socket, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    close(socket);
    return -1;
  }
  return socket;
}

// One caller keeps thousands of master-data calls on their way and reads none of the answers, while another player's
// calls are timed: without a session, each on a connection of its own; then all with the caller's session.
void MasterDataNeverRead(LocalServer& server, int port, const Player& flooder, const Player& timed, int askers) {
  const int pid = server.ProcessId();
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < static_cast<rlim_t>(askers + 256)) {
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, askers + 256);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  const Timings quiet = TimeFetches(port, timed, 200);
  for (const bool withSession : {false, true}) {
    const double before = ResidentMbOf(pid);
    List<int> sockets;
    const double started = Seconds();
    for (int i = 0; i < askers; ++i) {
      const int socket = MasterDataAsker(port, withSession ? flooder.token : std::string());
      if (socket >= 0) sockets.Add(socket);
    }
    const double opened = Seconds() - started;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Timings loaded = TimeFetches(port, timed, 400);
    const double share = CpuShareOver(pid, 1);
    std::cout << Format(
        "master-data flood, {0} callers that never read{1} (opened in {2:F1} s): another player's FetchUserInfo {3} "
        "(quiet: {4}); server CPU {5:F0}% of a core, memory {6:F0} MB before, {7:F0} MB during\n",
        sockets.Count(), withSession ? ", all of one session" : ", each on a connection of its own", opened,
        Told(loaded), Told(quiet), share, before, ResidentMbOf(pid));
    for (const int socket : sockets) close(socket);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

// Callers that name a session of their own making, a new one at each call, and send the next call the moment the last
// is answered, while another player's calls are timed: a session that the server never gave must win no share of it,
// and no pace of its own.
void MadeUpSessions(LocalServer& server, int port, const Player& timed, int loopers, double seconds) {
  const int pid = server.ProcessId();
  const Timings quiet = TimeFetches(port, timed, 200);
  std::atomic<bool> looping = true;
  std::atomic<int> refused = 0, turnedAway = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < loopers; ++i) {
    threads.emplace_back([&, i] {
      for (int call = 0; looping; ++call) {
        const Reply reply =
            Post(port, "functions/FetchUserInfo", {}, Format("made-up-{0}-{1}", i, call), true, {}, false);
        ++(reply.status == BackendProtocol::kBusyStatus ? turnedAway : refused);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double end = Seconds() + seconds;
  const Timings loaded = TimeFetches(port, timed, 200);
  const double share = CpuShareOver(pid, 1);
  while (Seconds() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  looping = false;
  for (std::thread& thread : threads) thread.join();
  std::cout << Format(
      "{0} looping callers, each call with a session of its own making: another player's FetchUserInfo {1} (quiet: "
      "{2}); server CPU {3:F0}% of a core; the callers were answered {4} times and turned away for their pace {5} "
      "times\n",
      loopers, Told(loaded), Told(quiet), share, refused.load(), turnedAway.load());
}

// Callers that each send their next call the moment the last is answered, while another player's calls are timed.
void LoopingCallers(int port, const Player& timed, int loopers, double seconds) {
  List<Player> players;
  for (int i = 0; i < loopers; ++i) players.Add(SignUp(port, Format("door-attacks-looper-{0}", i)));
  const Timings quiet = TimeFetches(port, timed, 200);
  std::atomic<bool> looping = true;
  std::atomic<int> answered = 0, turnedAway = 0;
  std::vector<std::thread> threads;
  for (const Player& player : players) {
    threads.emplace_back([&, player] {
      while (looping) {
        const Reply reply = Post(port, "functions/FetchUserInfo", {}, player.token, false, {}, false);
        ++(reply.status == BackendProtocol::kBusyStatus ? turnedAway : answered);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double end = Seconds() + seconds;
  Timings loaded = TimeFetches(port, timed, 200);
  while (Seconds() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  looping = false;
  for (std::thread& thread : threads) thread.join();
  std::cout << Format(
      "{0} looping callers: another player's FetchUserInfo {1} (quiet: {2}); the loopers were answered {3} times and "
      "turned away for their pace {4} times\n",
      loopers, Told(loaded), Told(quiet), answered.load(), turnedAway.load());
}

// Wrong passwords for a name, sent from another device, then the owner's right one from the owner's device.
void LockoutFromAnotherDevice(int port) {
  const std::string name = "door-attacks-owner";
  const std::string password = "the owner's own";
  Post(port, "signup", {{"username", name}, {"password", password}});
  const Map<std::string, std::string> owner{{BackendProtocol::kDeviceHeader, "the owner's device"}};
  const Map<std::string, std::string> other{{BackendProtocol::kDeviceHeader, "a stranger's device"}};
  int wrong = 0, heldBack = 0;
  for (int i = 0; i < 30; ++i) {
    const Reply guess =
        Post(port, "login", {{"username", name}, {"password", Format("guess {0}", i)}}, {}, false, other);
    if (guess.status == 401) ++wrong;
    if (guess.status == 429) ++heldBack;
  }
  const Reply right = Post(port, "login", {{"username", name}, {"password", password}}, {}, false, owner);
  const Reply strangerRight = Post(port, "login", {{"username", name}, {"password", password}}, {}, false, other);
  std::cout << Format(
      "30 wrong passwords from another device: {0} refused as wrong, {1} held back; then the owner's device logged in "
      "with status {2} ({3:F0} ms), and the guessing device, even with the right password, got {4}\n",
      wrong, heldBack, right.status, right.ms, strangerRight.status);
}

// A guesser at the owner's name who shows up as a new device at every try, so that no device of his is ever held back:
// the server's budget of hashes runs dry, and the owner's device, which logged in before, still comes in.
void FreshDeviceFlood(int port) {
  const std::string name = "door-attacks-fresh-owner";
  const std::string password = "the owner's own";
  Post(port, "signup", {{"username", name}, {"password", password}});
  const Map<std::string, std::string> owner{{BackendProtocol::kDeviceHeader, "the owner's phone"}};
  // The owner's device logs in first, as it did on some earlier day: an attack before this one may have left the
  // server's budget spent for a moment.
  bool knownBefore = false;
  for (int tries = 0; tries < 20 && !knownBefore; ++tries) {
    if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    knownBefore = Post(port, "login", {{"username", name}, {"password", password}}, {}, true, owner).status == 200;
  }
  std::atomic<bool> flooding = true;
  std::atomic<int> sent = 0, hashed = 0, turnedAway = 0;
  std::vector<std::thread> flood;
  for (int t = 0; t < 16; ++t) {
    flood.emplace_back([&, t] {
      for (int i = 0; flooding; ++i) {
        const Map<std::string, std::string> fresh{{BackendProtocol::kDeviceHeader, Format("fresh-{0}-{1}", t, i)}};
        const Reply guess =
            Post(port, "login", {{"username", name}, {"password", Format("guess {0}", i)}}, {}, true, fresh, false);
        ++sent;
        if (guess.status == 401) ++hashed;
        if (guess.status == 429) ++turnedAway;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  int letIn = 0;
  List<double> times;
  for (int i = 0; i < 10; ++i) {
    const Reply right = Post(port, "login", {{"username", name}, {"password", password}}, {}, false, owner, false);
    letIn += right.status == 200;
    times.Add(right.ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  flooding = false;
  for (std::thread& thread : flood) thread.join();
  times.Sort();
  std::cout << Format(
      "guesses from a new device each time, 16 callers: of {0} guesses {1} hashed, {2} turned away unhashed; the "
      "owner's device ({3}) logged in {4} of 10 times during it, {5:F0} ms median\n",
      sent.load(), hashed.load(), turnedAway.load(), knownBefore ? "logged in before" : "NOT logged in before", letIn,
      times[times.Count() / 2]);
}

}  // namespace

int RunDoorAttacks(int refusedJoins, const std::string& only) {
  const List<std::string> chosen = Text::Split(only, ",");
  const auto runs = [&](const char* name) { return only.empty() || chosen.Contains(name); };
  try {
    std::cout.setf(std::ios::unitbuf);
    MasterSource::Load().InstallInto(MasterTable::Instance());  // the honest moves of a live match
    File::TemporaryFolder folder;
    std::optional<LocalServer> server;
    server.emplace(LocalServer::Options{.dataFolder = folder.Path()});
    const int port = server->Port();
    const Player ann = SignUp(port, "door-attacks-ann");
    const Player bob = SignUp(port, "door-attacks-bob");
    if (runs("joins")) RefusedJoins(*server, ann, refusedJoins);
    if (runs("files")) FileShortage(*server, ann, port);
    if (runs("lockout")) LockoutFromAnotherDevice(port);
    if (runs("logins")) LoginFlood(*server, port);
    if (runs("fresh-devices")) FreshDeviceFlood(port);
    if (runs("master-data")) MasterDataNeverRead(*server, port, bob, ann, 4000);
    if (runs("loopers")) LoopingCallers(port, ann, 8, 5);
    if (runs("made-up-sessions")) MadeUpSessions(*server, port, ann, 16, 5);
    if (runs("moves")) MovesInAMasterDataFlood(*server, port, ann, bob);
    if (runs("jammers")) LobbyJammers(port, ann);
    if (runs("passes")) PassBounds(port);
    if (runs("chat")) ChatAttacks(*server, port);
    if (runs("never-read")) SocketsThatNeverRead(*server, port, ann, bob, 300, 45);
    if (runs("kills")) KillsInLiveMatches(server, folder.Path(), ann, bob);
    return 0;
  } catch (const std::exception& error) {
    std::cout << "the attacks could not go on: " << error.what() << "\n";
    return 1;
  }
}
