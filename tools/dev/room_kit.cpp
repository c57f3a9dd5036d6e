/*
 * Acts as game clients towards a local server: it posts calls over HTTP, holds room sockets and
 * brings two players into a live match. SignUp yields a player whose ticket and room address
 * StartLiveMatch takes through the lobby into a battle room. RoomSocket keeps a copy of the room's
 * state that moves on only as frames are read through Next. Mirror replays the room's seeds and
 * actions locally, so that moves can be chosen and numbered as the room counts them. RelayTimes
 * joins these to time moves between seats, and MasterDataFlood puts load on the server meanwhile.
 */
#include "dev/room_kit.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <iostream>
#include <thread>

#include "base/json.h"
#include "battle/engine/gm_pvp.h"
#include "battle/model/battle_seed.h"
#include "battle/model/user_action.h"
#include "core/backend_protocol.h"
#include "core/json_binding.h"
#include "core/rooms/room_schema.h"

namespace RoomKit {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Tcp = asio::ip::tcp;

double Seconds() { return Clock::MonotonicSeconds(); }

namespace {

// Makes one attempt on a connection of its own. A failure on the way does not throw but gives
// status 0, and the envelope is filled only from an answer whose content type is JSON, so callers
// test it with IsMap first.
Reply PostOnce(int port, const std::string& route, const Dict& body, const std::string& token, bool quiet,
               const Map<std::string, std::string>& headers) {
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
    for (const auto& [name, value] : headers) request.set(name, value);
    request.body() = BackendProtocol::Write(Value(body));
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Raises the parser's limit to 64 MiB, since a larger body than the limit makes the read
    // throw.
    parser.body_limit(64 << 20);
    http::read(stream, buffer, parser);
    const http::response<http::string_body> response = parser.release();
    reply.status = static_cast<int>(response.result_int());
    if (Text::Contains(std::string(response[http::field::content_type]), "json"))
      reply.envelope = BackendProtocol::Read(response.body());
  } catch (const std::exception& error) {
    if (!quiet) std::cout << "  " << route << ": " << error.what() << "\n";
    // Set back because the failure may come after the status was stored, as when the body does not
    // parse.
    reply.status = 0;
  }
  reply.ms = (Seconds() - started) * 1000;
  return reply;
}

// The status alone is not enough: the envelope must name the same error, or the reply is taken as
// final.
bool IsBusy(const Reply& reply) {
  return reply.status == BackendProtocol::kBusyStatus && reply.envelope.IsMap() &&
         reply.envelope.Get("error") == Value(BackendProtocol::kServerBusy);
}

}  // namespace

// As a game: a call turned away as one too many of the session's is sent again after a pause, and its time counts.
Reply Post(int port, const std::string& route, const Dict& body, const std::string& token, bool quiet,
           const Map<std::string, std::string>& headers, bool againWhenBusy) {
  const double started = Seconds();
  Reply reply = PostOnce(port, route, body, token, quiet, headers);
  for (int turn = 0; againWhenBusy && IsBusy(reply) && turn < 150; ++turn) {
    // The pauses run 50, 100, 200, 400 and then 800 ms for each further turn, so 150 turns wait
    // about 118 seconds in all before the busy reply is handed back.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50 << std::min(turn, 4), 800)));
    reply = PostOnce(port, route, body, token, quiet, headers);
  }
  // Replaces the time of the last attempt with that of the whole call, pauses included.
  reply.ms = (Seconds() - started) * 1000;
  return reply;
}

// Gives an empty value when the envelope or its result is not a map, so callers can chain it after
// a failed call.
Value ResultField(const Reply& reply, const std::string& key) {
  const Value result = reply.envelope.IsMap() ? reply.envelope.Get("result") : Value();
  return result.IsMap() ? result.Get(key) : Value();
}

RoomSocket::RoomSocket(const std::string& address) : socket_(io_) {
  const size_t colon = address.rfind(':');
  Tcp::resolver resolver(io_);
  beast::get_lowest_layer(socket_).expires_after(std::chrono::seconds(10));
  beast::get_lowest_layer(socket_).connect(resolver.resolve(address.substr(0, colon), address.substr(colon + 1)));
  socket_.handshake(address, "/");
  // The limit set above would otherwise run on into the asynchronous reads of Next and end a quiet
  // connection.
  beast::get_lowest_layer(socket_).expires_never();
  beast::get_lowest_layer(socket_).socket().set_option(Tcp::no_delay(true));  // each frame goes as a game's does
  socket_.text(true);
}

void RoomSocket::Send(const Value& frame) {
  try {
    socket_.write(asio::buffer(ToJson(frame)));
  } catch (const std::exception&) {
    // A failed write does not throw; it marks the socket closed, after which Next and Until return
    // nothing.
    closed_ = true;
  }
}

void RoomSocket::SendMessage(const std::string& type, const Value& body) {
  Send(Value(Dict{{"send", type}, {"body", body}}));
}

// With little room to receive, a seat that stops reading soon makes the data back up on the
// sender's side.
void RoomSocket::ShrinkReceiveBuffer() {
  beast::get_lowest_layer(socket_).socket().set_option(asio::socket_base::receive_buffer_size(4096));
}

// Returns one frame, or nothing when the time runs out or the connection has failed. The state is
// brought up to date before the frame is handed over, so a caller may look at either.
std::optional<Value> RoomSocket::Next(double seconds) {
  if (closed_) return std::nullopt;
  try {
    // A read that the time outlasts stays under way, for the next call: its frame is not lost, and the connection
    // stays open, as a stream's own time limit would not leave it.
    if (!reading_) {
      reading_ = true;
      socket_.async_read(buffer_, [this](boost::system::error_code code, size_t) {
        failure_ = code;
        read_ = true;
      });
    }
    // An io_context that ran out of work stays stopped, and would run no handler until restarted.
    io_.restart();
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6));
    // Reading one frame can take several handlers, so single steps are run until the read's own
    // handler has set the flag or the time is up.
    while (!read_ && std::chrono::steady_clock::now() < end && io_.run_one_until(end) > 0) {
    }
    if (!read_) return std::nullopt;
    reading_ = read_ = false;
    if (failure_) throw boost::system::system_error(failure_);
    Value frame = ParseJson(beast::buffers_to_string(buffer_.data()));
    buffer_.consume(buffer_.size());
    if (frame.Contains("joined")) {
      // The join brings the whole state, and later patches are laid over it in order; a patch that
      // comes before a join has nothing to change and is passed over.
      state = frame.Get("state");
    } else if (frame.Contains("patch") && state.IsList()) {
      for (const Value& change : frame.Get("patch").AsList()) RoomSchema::Lay(state, change);
    }
    return frame;
  } catch (const boost::system::system_error& error) {
    closed_ = true;
    return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Frames that are not wanted are dropped, but their patches have already been laid on the state. A
// test may therefore ignore the frame and look at the state instead.
std::optional<Value> RoomSocket::Until(const std::function<bool(const Value&)>& wanted, double seconds) {
  const double end = Seconds() + seconds;
  while (Seconds() < end && !closed_) {
    const auto frame = Next(end - Seconds());
    if (frame && wanted(*frame)) return frame;
  }
  return std::nullopt;
}

// An error frame also ends the wait, so a result does not yet mean a seat: TakeSeatBack looks for
// "joined" in it.
std::optional<Value> RoomSocket::Joined(double seconds) {
  return Until([](const Value& frame) { return frame.Contains("joined") || frame.Contains("error"); }, seconds);
}

Value JoinFrame(const std::string& name, const Dict& options, const std::string& how) {
  return Value(Dict{{"join", name}, {"how", how}, {"options", Value(options)}});
}

// Replaces the ticket and the address together, as both come from the same answer.
void NewTicket(int port, Player& player) {
  const Reply pass = Post(port, "functions/GetPvPLobbyAddress", {}, player.token);
  player.ticket = ResultField(pass, "ticket").ToString();
  player.roomAddress = ResultField(pass, "address").ToString();
}

// The order matters: the sign-up gives the token that the later calls carry, and the account is
// read after CreateUser because its GameUser becomes the player's id. Throws when the id or the
// ticket is missing.
Player SignUp(int port, const std::string& name) {
  Player player;
  player.name = name;
  const Reply signUp = Post(port, "signup", {{"username", name}, {"password", "the right one"}});
  if (!signUp.envelope.IsMap()) throw Error(Format("the sign-up was answered {0}", signUp.status));
  player.token = signUp.envelope.Get("sessionToken").ToString();
  Post(port, "functions/CreateUser", {}, player.token);
  const Reply account = Post(port, "account", {}, player.token);
  const Value described = account.envelope.IsMap() ? account.envelope.Get("account") : Value();
  player.id = described.IsMap() ? described.Get("GameUser").ToString() : "";
  NewTicket(port, player);
  if (player.id.empty() || player.ticket.empty())
    throw Error(Format("no player or ticket: {0}", ToJson(account.envelope)));
  return player;
}

// Goes through the lobby's steps for both players in turn: join, offer, acceptance, room. Both
// must have joined before either offer is awaited, as one player alone has nobody to be matched
// with. The lobby sockets close on return, while the battle sockets go to the caller in the match.
LiveMatch StartLiveMatch(const Player& ann, const Player& bob) {
  RoomSocket lobbyOne(ann.roomAddress), lobbyTwo(bob.roomAddress);
  lobbyOne.Send(JoinFrame("PvPLobby", {{"objectId", ann.id}, {"ticket", ann.ticket}, {"settingIndex", 0}}));
  lobbyTwo.Send(JoinFrame("PvPLobby", {{"objectId", bob.id}, {"ticket", bob.ticket}, {"settingIndex", 0}}));
  const auto message = [](const std::string& type) {
    // The type is copied into the test, which outlives the parameter it came from.
    return [type](const Value& frame) { return frame.Get("message").ToString() == type; };
  };
  if (!lobbyOne.Until(message("Booking"), 15) || !lobbyTwo.Until(message("Booking"), 15))
    throw Error("the lobby offered no match");
  for (RoomSocket* lobby : {&lobbyOne, &lobbyTwo}) lobby->SendMessage("Accept");
  const auto infoOne = lobbyOne.Until(message("RoomInfo"), 15);
  const auto infoTwo = lobbyTwo.Until(message("RoomInfo"), 15);
  if (!infoOne || !infoTwo) throw Error("the match was not made");
  LiveMatch match;
  match.roomId = infoOne->Get("body").Get("roomId").ToString();
  // Each side enters with the ticket and address from its own RoomInfo, but both name the room
  // that the first was told.
  for (const auto& [socket, info, player] :
       {std::tuple{&match.one, &*infoOne, &ann}, std::tuple{&match.two, &*infoTwo, &bob}}) {
    *socket = std::make_unique<RoomSocket>(info->Get("body").Get("address").ToString());
    (*socket)->Send(
        JoinFrame(match.roomId,
                  {{"objectId", player->id}, {"ticket", info->Get("body").Get("ticket")}, {"settingIndex", 0}}, "id"));
    if (!(*socket)->Joined()) throw Error("the battle room was not joined");
    (*socket)->SendMessage("PvPCommand", Dict{{"Action", "Ready"}});
  }
  // The test looks at the state, not the frame: the match counts as started once each side's own
  // copy lists two actions.
  for (RoomSocket* side : {match.one.get(), match.two.get()}) {
    if (!side->Until([&](const Value&) { return side->state.AsList()[kActions].AsList().Count() >= 2; }, 10))
      throw Error("the match did not start");
  }
  return match;
}

// Returns the socket of the regained seat, or null if the seat call or the reconnect was refused;
// in each of these cases `saw` tells what happened.
std::unique_ptr<RoomSocket> TakeSeatBack(int port, const Player& player, std::string& saw) {
  const Reply seat = Post(port, "functions/GetPvPBattleAddress", {}, player.token);
  const std::string refusal = seat.envelope.IsMap() ? seat.envelope.Get("error").ToString() : "no answer";
  if (!refusal.empty()) {
    saw = "the seat road said \"" + refusal + "\"";
    return nullptr;
  }
  auto socket = std::make_unique<RoomSocket>(ResultField(seat, "address").ToString());
  // Names the room and the session that the seat call gave, instead of joining anew with a ticket.
  socket->Send(Value(Dict{{"reconnect", ResultField(seat, "roomId")}, {"session", ResultField(seat, "sessionId")}}));
  const auto joined = socket->Joined();
  if (!joined || !joined->Contains("joined")) {
    saw = "the reconnect was refused";
    return nullptr;
  }
  const List<Value>& state = socket->state.AsList();
  saw = Format("back in the match: status \"{0}\", {1} actions", state[kStatus].ToString(),
               state[kActions].AsList().Count());
  return socket;
}

// Brings both seats back to the length of the action list that was shown before, by having each
// send again what it lacks. True once both copies are at least that long; the actions themselves
// are not compared.
bool TakeBackShownTail(RoomSocket& one, const std::string& oneId, RoomSocket& two, const std::string& twoId,
                       const Value& shown, double seconds) {
  const List<Value>& tail = shown.AsList();
  const auto count = [](const RoomSocket& seat) { return seat.state.AsList()[kActions].AsList().Count(); };
  const double end = Seconds() + seconds;
  while (Seconds() < end) {
    if (count(one) >= tail.Count() && count(two) >= tail.Count()) return true;
    for (const auto& [seat, id] : {std::pair{&one, &oneId}, std::pair{&two, &twoId}}) {
      List<Value> again;
      // The index is the place in the shown list. If ten actions were shown and the seat holds
      // seven, places 7, 8 and 9 are looked at.
      for (int i = count(*seat); i < tail.Count(); ++i) {
        const List<Value>& wire = tail[i].AsList();
        // A seat sends only its own player's actions, so a gap with moves of both needs both
        // seats.
        if (wire[0].ToString() != *id) continue;
        again.Add(Value(Dict{{"UserId", wire[0]},
                             {"Action", wire[1]},
                             {"Param1", wire[2]},
                             {"Param2", wire[3]},
                             {"Index", i},
                             {"ExtraBool", wire[4]},
                             {"Param3", wire[5]}}));
      }
      if (!again.Empty()) seat->SendMessage("UserActions", again);
    }
    for (RoomSocket* seat : {&one, &two}) {
      // Reads until a seat has been quiet for 0.05 seconds, so that the counts are fresh before
      // the next round sends again.
      while (seat->Next(0.05)) {
      }
    }
  }
  // The last round may have filled the gap just as the time ran out.
  return count(one) >= tail.Count() && count(two) >= tail.Count();
}

// Builds one engine for each seed and a referee over the first two, so the seeds must describe two
// sides.
Mirror::Mirror(const std::string& seedsJson, uint64_t seed) : bot_(seed) {
  const auto packet = Util::DeserializeJson<PvPInfoPacket>(seedsJson);
  for (const auto& each : packet->BattleSeeds) {
    const Ref<BattleSnapShot> origin = GameMaster::GenerateBattleStatus(each);
    // The cast gives both branches a common type, which two unrelated Ref types would lack.
    match_.engines.Add(packet->GameMod == "PvPArena" ? Ref<GMPvP>(New<GMPvPArena>(origin)) : New<GMPvP>(origin));
  }
  match_.referee = New<PvPMaster>();
  match_.referee->Init(match_.engines[0].Cast<GMPvP>(), match_.engines[1].Cast<GMPvP>());
}

// Plays the actions from `played` on, so it can be called again with a longer list. At an action
// that the engines refuse it returns false with `played` still at that action's place.
bool Mirror::CatchUp(const Value& actions) {
  const List<Value>& taken = actions.AsList();
  for (; played < taken.Count(); ++played) {
    const List<Value>& wire = taken[played].AsList();
    const auto action = New<UserAction>(wire[1].ToString(), wire[2].To<int>(), wire[3].To<int>());
    action->UserId = wire[0].ToString();
    action->ExtraBool = wire[4].IsBool() && wire[4].As<bool>();
    action->Param3 = wire[5].To<int>();
    if (match_.Act(action).Empty()) return false;
  }
  return true;
}

// The move returned has already been played here and counted in `played`, so the caller must send
// it, under the index that `played` had before the call. Null means the match is over, it is the
// other player's turn, or 200 tries gave nothing to send.
Ref<UserAction> Mirror::MoveOf(const std::string& player) {
  if (match_.referee->gameover || match_.referee->currentTurn != player) return nullptr;
  static const List<std::string> kUnsent{"GameStart", "ActBattleEnd", "Stop", "AddHand", "CheatUseCard", "PassMyTurn"};
  for (int tries = 0; tries < 200; ++tries) {
    const Ref<UserAction> move = bot_.NextMove(match_);
    // Passed over before it is played, or the mirror would run ahead of the room by an action that
    // is not sent.
    if (kUnsent.Contains(move->Action)) continue;
    if (!match_.Act(move).Empty()) {
      ++played;
      return move;
    }
  }
  return nullptr;
}

bool Mirror::Over() const { return match_.referee->gameover; }

std::string Mirror::Winner() const { return match_.referee->winner; }

Value AsSent(const UserAction& action, int index) {
  return Value(Dict{{"UserId", action.UserId},
                    {"Action", action.Action},
                    {"Param1", action.Param1},
                    {"Param2", action.Param2},
                    {"Index", index},
                    {"ExtraBool", action.ExtraBool},
                    {"Param3", action.Param3}});
}

// The result lies in the state as JSON text of its own, so it is parsed once more; nothing is
// returned while that text is still empty.
std::optional<Value> ResultOf(const Value& state) {
  if (!state.IsList() || state.AsList().Count() <= kResult) return std::nullopt;
  const Value& result = state.AsList()[kResult];
  if (!result.IsText() || result.AsText().empty()) return std::nullopt;
  return ParseJson(result.AsText());
}

// Gives -1 when the count cannot be read, to keep that apart from no wins.
int PvPWinsOf(int port, const Player& player) {
  const Reply info = Post(port, "functions/FetchUserInfo", {}, player.token);
  const Value user = ResultField(info, "GameUser");
  return user.IsMap() && user.Get("PvPWin").IsNumber() ? user.Get("PvPWin").To<int>() : -1;
}

std::string Spread(std::vector<double>& ms) {
  if (ms.empty()) return "none";
  return Format("median {0:F1} ms, p99 {1:F1} ms, at most {2:F1} ms of {3}", Percentile(ms, 0.5), Percentile(ms, 0.99),
                ms.back(), ms.size());
}

// Sorts the caller's samples in place and takes the place rounded down: of 100 samples, a share of
// 0.99 gives 98.01 and so index 98. The check for none comes first because size() - 1 would wrap
// around.
double Percentile(std::vector<double>& ms, double share) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  return ms[static_cast<size_t>(share * static_cast<double>(ms.size() - 1))];
}

// Plays match after match until enough moves are timed, each from its sending to its arrival in
// the other seat's state. The players are taken by value, as their tickets are renewed for every
// match.
std::vector<double> RelayTimes(int port, Player ann, Player bob, int moves) {
  std::vector<double> times;
  while (static_cast<int>(times.size()) < moves) {
    for (Player* player : {&ann, &bob}) NewTicket(port, *player);
    LiveMatch match = StartLiveMatch(ann, bob);
    Mirror mirror(match.one->state.AsList()[kSeeds].ToString());
    // The opening actions must be in the mirror first, or its indexes would not fit the room's
    // list.
    if (!mirror.CatchUp(match.one->state.AsList()[kActions])) throw Error("the room's start does not play");
    const auto count = [](RoomSocket* side) { return side->state.AsList()[kActions].AsList().Count(); };
    while (static_cast<int>(times.size()) < moves && !mirror.Over()) {
      bool moved = false;
      for (const auto& [player, mover, other] :
           {std::tuple{&ann, match.one.get(), match.two.get()}, std::tuple{&bob, match.two.get(), match.one.get()}}) {
        // Read before MoveOf, which raises `played` when it finds a move.
        const int index = mirror.played;
        const Ref<UserAction> move = mirror.MoveOf(player->id);
        if (!move) continue;
        const double sent = Seconds();
        mover->SendMessage("UserActions", List<Value>{AsSent(*move, index)});
        // The move with index 5 has arrived once the other seat's list holds six actions.
        if (!other->Until([&](const Value&) { return count(other) > index; }, 10))
          throw Error(Format("move {0} ({1}) did not reach the other seat", index, move->Action));
        times.push_back((Seconds() - sent) * 1000);
        // Waits outside the measured time for the mover's own copy to take in the move as well.
        mover->Until([&](const Value&) { return count(mover) > index; }, 10);
        moved = true;
        break;
      }
      // Neither player has a move to send, so this match is left and the next one supplies the
      // remaining times.
      if (!moved) break;
    }
    for (RoomSocket* side : {match.one.get(), match.two.get()}) side->Send(Value(Dict{{"leave", true}}));
    // The pause comes while the sockets are still open, as they close with the match at the end of
    // the pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  return times;
}

// Loads the server in two ways: threads that ask for the master data over and over, and
// connections that ask once and leave the answer unread.
MasterDataFlood::MasterDataFlood(int port, int loopers, int unread) {
  for (int t = 0; t < loopers; ++t) {
    threads_.emplace_back([this, port] {
      while (flooding_) {
        if (Post(port, "functions/FetchUpdatedMasterData3", {{"TimeTableJson", "[]"}}, {}, true).status == 200)
          ++answered_;
      }
    });
  }
  const std::string body = R"({"TimeTableJson":"[]"})";
  const std::string request =
      "POST /backend/functions/FetchUpdatedMasterData3 HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
      std::string(BackendProtocol::kApplicationIdHeader) + ": " + std::string(BackendProtocol::kApplicationIds.back()) +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  for (int i = 0; i < unread; ++i) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port))};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket < 0 || connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      if (socket >= 0) close(socket);
      // The first connection that fails ends the loop, so fewer may be held than were asked for.
      break;
    }
    // The small buffer takes in little of the answer, and the rest has to wait on the server's
    // side.
    const int small = 4096;
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    if (write(socket, request.data(), request.size()) < 0) std::cout << "  a flood request was not sent\n";
    unread_.Add(socket);
  }
}

// The threads use this object, so they are joined before its members go; each ends its current
// call first.
MasterDataFlood::~MasterDataFlood() {
  flooding_ = false;
  for (std::thread& thread : threads_) thread.join();
  for (const int socket : unread_) close(socket);
}

}  // namespace RoomKit
