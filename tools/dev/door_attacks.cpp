// The attacks on the server's doors, run again against a real server process, with what each cost it: joins of the
// rooms that are turned away, a shortage of files on both of its ports, a flood of logins, and a kill in the middle of
// a live match.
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
#include "core/backend_protocol.h"
#include "data/client/local_server.h"
#include "dev/commands.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using Tcp = asio::ip::tcp;

double Seconds() { return Clock::MonotonicSeconds(); }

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

struct Reply {
  int status = 0;  // 0 when nothing came
  Value envelope;
  double ms = 0;
};

// One request on a connection of its own, as a game's.
Reply Post(int port, const std::string& route, const Dict& body, const std::string& token = {}) {
  const double started = Seconds();
  Reply reply;
  try {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.expires_after(std::chrono::seconds(30));
    stream.connect(Tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)));
    http::request<http::string_body> request(http::verb::post, "/backend/" + route, 11);
    request.set(http::field::host, "127.0.0.1");
    request.set(BackendProtocol::kApplicationIdHeader, std::string(BackendProtocol::kApplicationIds.back()));
    request.set(BackendProtocol::kRoadHeader, "Queue");
    if (!token.empty()) request.set(BackendProtocol::kSessionHeader, token);
    request.body() = BackendProtocol::Write(Value(body));
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    reply.status = static_cast<int>(response.result_int());
    if (Text::Contains(std::string(response[http::field::content_type]), "json"))
      reply.envelope = BackendProtocol::Read(response.body());
  } catch (const std::exception& error) {
    std::cout << "  " << route << ": " << error.what() << "\n";
    reply.status = 0;
  }
  reply.ms = (Seconds() - started) * 1000;
  return reply;
}

// A game's socket into the rooms.
class RoomSocket {
 public:
  explicit RoomSocket(const std::string& address) : socket_(io_) {
    const size_t colon = address.rfind(':');
    Tcp::resolver resolver(io_);
    beast::get_lowest_layer(socket_).expires_after(std::chrono::seconds(10));
    beast::get_lowest_layer(socket_).connect(resolver.resolve(address.substr(0, colon), address.substr(colon + 1)));
    socket_.handshake(address, "/");
    beast::get_lowest_layer(socket_).expires_never();
    socket_.text(true);
  }

  void Send(const Value& frame) { socket_.write(asio::buffer(ToJson(frame))); }
  // As a game that hangs: what comes stays in the server's queue rather than in this socket's buffer.
  void ShrinkReceiveBuffer() {
    beast::get_lowest_layer(socket_).socket().set_option(asio::socket_base::receive_buffer_size(4096));
  }
  // The next frame within the time; none when the socket closed or nothing came.
  std::optional<Value> Next(double seconds = 5) {
    try {
      beast::get_lowest_layer(socket_).expires_after(std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
      beast::flat_buffer buffer;
      socket_.read(buffer);
      return ParseJson(beast::buffers_to_string(buffer.data()));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  std::optional<Value> Until(const std::function<bool(const Value&)>& wanted, double seconds = 5) {
    const double end = Seconds() + seconds;
    while (Seconds() < end) {
      const auto frame = Next(end - Seconds());
      if (!frame) return std::nullopt;
      if (wanted(*frame)) return frame;
    }
    return std::nullopt;
  }
  std::optional<Value> Joined(double seconds = 5) {
    return Until([](const Value& frame) { return frame.Contains("joined") || frame.Contains("error"); }, seconds);
  }

 private:
  asio::io_context io_;
  websocket::stream<beast::tcp_stream> socket_;
};

Value JoinFrame(const std::string& name, const Dict& options, const std::string& how = "joinOrCreate") {
  return Value(Dict{{"join", name}, {"how", how}, {"options", Value(options)}});
}

struct Player {
  std::string id, token, ticket, roomAddress;
};

// A field of an answer's result, or none.
Value ResultField(const Reply& reply, const std::string& key) {
  const Value result = reply.envelope.IsMap() ? reply.envelope.Get("result") : Value();
  return result.IsMap() ? result.Get(key) : Value();
}

Player SignUp(int port, const std::string& name) {
  Player player;
  const Reply signUp = Post(port, "signup", {{"username", name}, {"password", "the right one"}});
  if (!signUp.envelope.IsMap()) throw Error(Format("the sign-up was answered {0}", signUp.status));
  player.token = signUp.envelope.Get("sessionToken").ToString();
  Post(port, "functions/CreateUser", {}, player.token);
  const Reply account = Post(port, "account", {}, player.token);
  const Value described = account.envelope.IsMap() ? account.envelope.Get("account") : Value();
  player.id = described.IsMap() ? described.Get("GameUser").ToString() : "";
  const Reply pass = Post(port, "functions/GetPvPLobbyAddress", {}, player.token);
  player.ticket = ResultField(pass, "ticket").ToString();
  player.roomAddress = ResultField(pass, "address").ToString();
  if (player.id.empty() || player.ticket.empty())
    throw Error(Format("no player or ticket: {0} {1}", ToJson(account.envelope), ToJson(pass.envelope)));
  return player;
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
    const double share = CpuShareOver(pid, 3);
    std::cout << Format(
        "files short, {0} idle callers on the {1} port: server CPU {2:F0}% of a core over 3 s; an HTTP call took "
        "{3:F0} ms (status {4}); a room join took {5:F0} ms ({6})\n",
        idle.Count(), name, share, call.ms, call.status, (Seconds() - joinStarted) * 1000, join);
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
void SocketsThatNeverRead(LocalServer& server, int port, const Player& ann, const Player& bob, int sockets,
                          double seconds);

// The result of the match, once a patch of the state brings it.
std::optional<Value> ResultIn(const Value& frame) {
  if (!frame.Contains("patch")) return std::nullopt;
  const Value patch = frame.Get("patch");
  for (const Value& change : patch.AsList()) {
    const Value path = change.Get("p");
    if (path.IsList() && path.AsList().Count() == 1 && path.AsList()[0] == Value(2) && change.Get("v").IsText() &&
        !change.Get("v").AsText().empty()) {
      return ParseJson(change.Get("v").AsText());
    }
  }
  return std::nullopt;
}

std::string Said(const std::optional<Value>& result, const std::string& annId) {
  if (!result) return "none heard";
  const std::string winner = result->Get("Winner").ToString();
  return Format("winner {0}, \"{1}\"",
                winner.empty()    ? "nobody"
                : winner == annId ? "Ann"
                                  : "Bob",
                result->Get("Error").ToString());
}

// Two players matched in the ranked lobby and seated in their battle room, the match begun; the battle sockets.
struct LiveMatch {
  std::string roomId;
  std::unique_ptr<RoomSocket> one, two;
};

LiveMatch StartLiveMatch(const Player& ann, const Player& bob) {
  RoomSocket lobbyOne(ann.roomAddress), lobbyTwo(bob.roomAddress);
  lobbyOne.Send(JoinFrame("PvPLobby", {{"objectId", ann.id}, {"ticket", ann.ticket}, {"settingIndex", 0}}));
  lobbyTwo.Send(JoinFrame("PvPLobby", {{"objectId", bob.id}, {"ticket", bob.ticket}, {"settingIndex", 0}}));
  const auto message = [](const std::string& type) {
    return [type](const Value& frame) { return frame.Get("message").ToString() == type; };
  };
  if (!lobbyOne.Until(message("Booking"), 15) || !lobbyTwo.Until(message("Booking"), 15))
    throw Error("the lobby offered no match");
  for (RoomSocket* lobby : {&lobbyOne, &lobbyTwo}) lobby->Send(Value(Dict{{"send", "Accept"}, {"body", Value()}}));
  const auto infoOne = lobbyOne.Until(message("RoomInfo"), 15);
  const auto infoTwo = lobbyTwo.Until(message("RoomInfo"), 15);
  if (!infoOne || !infoTwo) throw Error("the match was not made");
  LiveMatch match;
  match.roomId = infoOne->Get("body").Get("roomId").ToString();
  for (const auto& [socket, info, player] :
       {std::tuple{&match.one, &*infoOne, &ann}, std::tuple{&match.two, &*infoTwo, &bob}}) {
    *socket = std::make_unique<RoomSocket>(info->Get("body").Get("address").ToString());
    (*socket)->Send(
        JoinFrame(match.roomId,
                  {{"objectId", player->id}, {"ticket", info->Get("body").Get("ticket")}, {"settingIndex", 0}}, "id"));
    if (!(*socket)->Joined()) throw Error("the battle room was not joined");
    (*socket)->Send(Value(Dict{{"send", "PvPCommand"}, {"body", Dict{{"Action", "Ready"}}}}));
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));  // both starts are played
  return match;
}

// A game started anew after the kill asks where its match is and takes its seat back there.
std::unique_ptr<RoomSocket> TakeSeatBack(int port, const Player& player, std::string& saw) {
  const Reply seat = Post(port, "functions/GetPvPBattleAddress", {}, player.token);
  const std::string refusal = seat.envelope.IsMap() ? seat.envelope.Get("error").ToString() : "no answer";
  if (!refusal.empty()) {
    saw = "the seat road said \"" + refusal + "\"";
    return nullptr;
  }
  auto socket = std::make_unique<RoomSocket>(ResultField(seat, "address").ToString());
  socket->Send(Value(Dict{{"reconnect", ResultField(seat, "roomId")}, {"session", ResultField(seat, "sessionId")}}));
  const auto joined = socket->Joined();
  if (!joined || !joined->Contains("joined")) {
    saw = "the reconnect was refused";
    return nullptr;
  }
  const Value stateValue = joined->Get("state");
  const List<Value>& state = stateValue.AsList();
  saw = Format("back in the match: status \"{0}\", {1} actions", state[0].ToString(), state[3].AsList().Count());
  return socket;
}

int PvPWinsOf(int port, const Player& player) {
  const Reply info = Post(port, "functions/FetchUserInfo", {}, player.token);
  const Value user = ResultField(info, "GameUser");
  return user.IsMap() && user.Get("PvPWin").IsNumber() ? user.Get("PvPWin").To<int>() : 0;
}

// The server is killed in the middle of a live match and started again on its port: both players come back, one
// does, or neither.
void KillsInLiveMatches(std::optional<LocalServer>& server, const std::string& folder, Player ann, Player bob) {
  const int port = server->Port();
  for (const char* backComes : {"both", "one", "neither"}) {
    for (Player* player : {&ann, &bob}) {  // the passes of before the kill are gone with the server
      const Reply pass = Post(port, "functions/GetPvPLobbyAddress", {}, player->token);
      player->ticket = ResultField(pass, "ticket").ToString();
      player->roomAddress = ResultField(pass, "address").ToString();
    }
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
      const auto frame = watching->Until([](const Value& frame) { return ResultIn(frame).has_value(); }, 30);
      if (frame) result = ResultIn(*frame);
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

void SocketsThatNeverRead(LocalServer& server, int port, const Player& ann, const Player& bob, int sockets,
                          double seconds) {
  const int pid = server.ProcessId();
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

}  // namespace

int RunDoorAttacks(int refusedJoins) {
  try {
    File::TemporaryFolder folder;
    std::optional<LocalServer> server;
    server.emplace(LocalServer::Options{.dataFolder = folder.Path()});
    const int port = server->Port();
    const Player ann = SignUp(port, "door-attacks-ann");
    const Player bob = SignUp(port, "door-attacks-bob");
    RefusedJoins(*server, ann, refusedJoins);
    FileShortage(*server, ann, port);
    LoginFlood(*server, port);
    SocketsThatNeverRead(*server, port, ann, bob, 300, 45);
    KillsInLiveMatches(server, folder.Path(), ann, bob);
    return 0;
  } catch (const std::exception& error) {
    std::cout << "the attacks could not go on: " << error.what() << "\n";
    return 1;
  }
}
