#include "server/rooms/room_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "core/rooms/room_protocol.h"
#include "core/rooms/room_states.h"
#include "server/rooms/room_tickets.h"
#include "server/rooms/scripted_client.h"

namespace {

// A room that takes ticket holders, writes down what they send, and holds a lost seat for two seconds.
class TallyRoom : public Room {
 public:
  TallyRoom() { state = New<BattleRoomState>(); }

  void OnJoin(RoomSeat& seat, const Dict& options) override {
    seat.playerId = RequireTicket(options);
    const auto player = New<PlayerState>();
    player->objectId = seat.playerId;
    State()->players.Set(seat.playerId, player);
    Send(seat, "Welcome", seat.playerId);
  }

  void OnMessage(RoomSeat& seat, const std::string& type, const Value& body) override {
    if (type == "Add") {
      const auto action = New<UserActionPvp>();
      action->UserId = seat.playerId;
      action->Action = body.ToString();
      State()->userActions.Add(action);
    } else if (type == "Out") {
      Kick(seat, RoomProtocol::kKicked);
    } else if (type == "Echo") {
      Send(seat, "Echo", body);
    }
  }

  void OnLeave(RoomSeat& seat, bool consented) override {
    if (!consented) return HoldSeat(seat, 2000);
    State()->players.Remove(seat.playerId);
  }

  Ref<BattleRoomState> State() const { return state.Cast<BattleRoomState>(); }
};

// The same, with its seeds set once and its list of actions only growing: settled, so that its patches skip them.
class SettlingRoom : public TallyRoom {
 public:
  SettlingRoom() {
    Settle(&BattleRoomState::seedObjectJson);
    Settle(&BattleRoomState::userActions);
  }

  void OnMessage(RoomSeat& seat, const std::string& type, const Value& body) override {
    if (type == "Seeds" || type == "SeedsUntold") {
      State()->seedObjectJson = body.ToString();
      if (type == "Seeds") Changed(&BattleRoomState::seedObjectJson);
    } else {
      TallyRoom::OnMessage(seat, type, body);
    }
  }
};

// A room that greets a newcomer with a burst of numbered frames.
class BurstRoom : public TallyRoom {
 public:
  static constexpr int kBurst = 40;
  void OnJoin(RoomSeat& seat, const Dict& options) override {
    TallyRoom::OnJoin(seat, options);
    for (int n = 0; n < kBurst; ++n) Send(seat, "Burst", n);
  }
};

class RoomServerTest : public testing::Test {
 protected:
  RoomServerTest() : tickets([this] { return clock.load(); }), server(tickets) {
    server.Define("Tally", [] { return std::make_unique<TallyRoom>(); });
    server.Define("Settling", [] { return std::make_unique<SettlingRoom>(); });
  }

  // A client in a fresh room of its own, or in the room given.
  std::unique_ptr<ScriptedClient> Seated(const std::string& player, const std::string& roomId = "") {
    auto client = std::make_unique<ScriptedClient>(server.Address());
    const Dict options{{"objectId", player}, {"ticket", tickets.Issue(player)}};
    if (roomId.empty()) {
      client->Join("Tally", options);
    } else {
      client->JoinById(roomId, options);
    }
    const auto joined = client->Joined();
    EXPECT_TRUE(joined && joined->Contains("joined")) << (joined ? ToJson(*joined) : "nothing");
    return client;
  }

  static int Error(ScriptedClient& client) {
    const auto answer = client.Joined();
    return answer && answer->Contains("error") ? answer->Get("error").To<int>() : 0;
  }

  static int Players(const ScriptedClient& client) { return client.state.AsList()[1].AsMap().Count(); }
  static bool WaitFor(ScriptedClient& client, const std::function<bool()>& done, double seconds = 5) {
    return done() || client.Until([&](const Value&) { return done(); }, seconds).has_value();
  }

  std::atomic<int64_t> clock{1'000'000};
  RoomTickets tickets;
  RoomServer server;
};

// A game's socket driven by hand after its handshake, to send the server frames no game of ours would.
struct RawGame {
  explicit RawGame(const std::string& address, size_t receiveWindow = 0) : game(io) {
    const size_t colon = address.rfind(':');
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address(address.substr(0, colon)),
                                                  static_cast<uint16_t>(std::stoi(address.substr(colon + 1))));
    game.next_layer().open(boost::asio::ip::tcp::v4());
    if (receiveWindow > 0)
      game.next_layer().set_option(boost::asio::socket_base::receive_buffer_size(static_cast<int>(receiveWindow)));
    game.next_layer().connect(endpoint);
    game.handshake(address, "/");
  }
  boost::asio::ip::tcp::socket& Raw() { return game.next_layer(); }
  void Write(const std::string& bytes) { boost::asio::write(Raw(), boost::asio::buffer(bytes)); }

  boost::asio::io_context io;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> game;
};

// So many pings of 125 bytes with the tag, each under a zero mask.
std::string Pings(int count, char tag = 'a') {
  std::string flood;
  for (int i = 0; i < count; ++i)
    flood += std::string{static_cast<char>(0x89), static_cast<char>(0x80 | 125), 0, 0, 0, 0} + std::string(125, tag);
  return flood;
}

TEST_F(RoomServerTest, OnlyAValidTicketOfThePlayerLetsThemIn) {
  const std::string forOther = tickets.Issue("bob");
  const std::string expired = tickets.Issue("ann");
  clock += RoomTickets::kLifetimeMs;
  const std::string valid = tickets.Issue("ann");
  const struct {
    const char* name;
    Dict options;
    int error;
  } cases[] = {
      {"no ticket", {{"objectId", "ann"}}, RoomProtocol::kJoinRefused},
      {"another player's", {{"objectId", "ann"}, {"ticket", forOther}}, RoomProtocol::kJoinRefused},
      {"expired", {{"objectId", "ann"}, {"ticket", expired}}, RoomProtocol::kJoinRefused},
      {"made up", {{"objectId", "ann"}, {"ticket", "00ff"}}, RoomProtocol::kJoinRefused},
      {"valid", {{"objectId", "ann"}, {"ticket", valid}}, 0},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    ScriptedClient client(server.Address());
    client.Join("Tally", each.options);
    EXPECT_EQ(Error(client), each.error);
    if (each.error) EXPECT_EQ(client.Closed(), RoomProtocol::kNormalClose);
  }

  ScriptedClient nowhere(server.Address());
  nowhere.Join("NoSuchRoom", {{"objectId", "ann"}, {"ticket", valid}});
  EXPECT_EQ(Error(nowhere), RoomProtocol::kRoomNotFound);
  ScriptedClient stranger(server.Address());
  stranger.Reconnect("nothere", "nosession");
  EXPECT_EQ(Error(stranger), RoomProtocol::kSeatNotFound);
  ScriptedClient garbage(server.Address());
  garbage.SendFrame("{not json");
  EXPECT_EQ(Error(garbage), RoomProtocol::kJoinRefused);
}

TEST_F(RoomServerTest, EverySeatKeepsTheSameStateFromTheFullStateAndThePatchesInOrder) {
  auto ann = Seated("ann");
  EXPECT_EQ(ann->Message("Welcome"), Value("ann"));  // a message of the join comes after the state
  auto bob = Seated("bob", ann->roomId);
  ASSERT_TRUE(ann->Until([](const Value& frame) { return frame.Contains("patch"); }));
  EXPECT_EQ(Players(*ann), 2);
  EXPECT_EQ(Players(*bob), 2);

  for (const char* verb : {"Attack", "SwapCard", "EndTurn"}) ann->Send("Add", verb);
  bob->Send("Echo", 7);
  ASSERT_EQ(bob->Message("Echo"), Value(7));
  bob->Send("Echo", List<Value>{"a \"quote\"", 2.5, Dict{{"k\n", true}}});  // the frame's very bytes
  ASSERT_TRUE(bob->Message("Echo"));
  EXPECT_EQ(bob->lastText, R"({"message":"Echo","body":["a \"quote\"",2.5,{"k\n":true}]})");
  int64_t seq = 1;  // bob's join was the first
  ASSERT_TRUE(ann->Until([&](const Value& frame) {
    if (frame.Contains("patch")) EXPECT_EQ(frame.Get("seq").To<int64_t>(), ++seq);
    return ann->state.AsList()[3].AsList().Count() == 3;
  }));
  // Bob may have read every patch already while he waited for his echo.
  const auto bobHasAll = [&] { return bob->state.AsList()[3].AsList().Count() == 3; };
  ASSERT_TRUE(bobHasAll() || bob->Until([&](const Value&) { return bobHasAll(); }));
  EXPECT_EQ(ToJson(bob->state), ToJson(ann->state));
  auto late = Seated("cid", ann->roomId);
  EXPECT_EQ(late->state.AsList()[3].AsList()[2].AsList()[1], Value("EndTurn"));
  EXPECT_EQ(late->state.AsList()[3].AsList()[0].AsList()[0], Value("ann"));
}

// A settled field reaches every seat when the room tells that it changed, and a settled list's new end does without
// telling. Where checks are on, a change that the room did not tell is logged and sent all the same.
TEST_F(RoomServerTest, ASettledFieldReachesEverySeatWhenTheRoomTellsThatItChanged) {
  std::atomic<int> untold{0};
  const Log::Listener listener([&](const LogEntry& entry) {
    if (entry.level == LogLevel::Error && entry.message.find("without saying so") != std::string::npos) ++untold;
  });
  auto ann = std::make_unique<ScriptedClient>(server.Address());
  ann->Join("Settling", {{"objectId", "ann"}, {"ticket", tickets.Issue("ann")}});
  ASSERT_TRUE(ann->Joined());
  auto bob = Seated("bob", ann->roomId);
  const auto seeds = [](const ScriptedClient& client) { return client.state.AsList()[4].ToString(); };
  const auto actions = [](const ScriptedClient& client) { return client.state.AsList()[3].AsList().Count(); };

  ann->Send("Seeds", "first");
  for (const char* verb : {"Attack", "EndTurn"}) ann->Send("Add", verb);
  ASSERT_TRUE(WaitFor(*bob, [&] { return seeds(*bob) == "first" && actions(*bob) == 2; }));
  ASSERT_TRUE(WaitFor(*ann, [&] { return actions(*ann) == 2; }));
  EXPECT_EQ(ToJson(bob->state), ToJson(ann->state));
  const auto late = Seated("cid", ann->roomId);
  EXPECT_EQ(seeds(*late), "first");
  EXPECT_EQ(ToJson(late->state.AsList()[3]), ToJson(ann->state.AsList()[3]));

  // A welcome after the settled text changed, told, holds the new one, in a frame as the JSON writer lays it out.
  ann->Send("Seeds", "second \"quoted\"");
  ASSERT_TRUE(WaitFor(*bob, [&] { return seeds(*bob) == "second \"quoted\""; }));
  ScriptedClient later(server.Address());
  later.JoinById(ann->roomId, {{"objectId", "dan"}, {"ticket", tickets.Issue("dan")}});
  const auto welcome = later.Joined();
  ASSERT_TRUE(welcome && welcome->Contains("joined"));
  EXPECT_EQ(seeds(later), "second \"quoted\"");
  EXPECT_EQ(ToJson(*welcome), ToJson(Value(Dict{{"joined", ann->roomId},
                                                {"name", "Settling"},
                                                {"session", later.sessionId},
                                                {"state", welcome->Get("state")}})));
  EXPECT_EQ(ToJson(later.state.AsList()[3]), ToJson(bob->state.AsList()[3]));
  EXPECT_EQ(untold, 0);

#ifndef NDEBUG
  ann->Send("SeedsUntold", "second");
  EXPECT_TRUE(WaitFor(*bob, [&] { return seeds(*bob) == "second"; }));
  EXPECT_EQ(untold, 1);
#endif
}

TEST_F(RoomServerTest, ALostSeatIsHeldForItsSessionAndANewConnectionTakesItOver) {
  auto ann = Seated("ann");
  auto bob = Seated("bob", ann->roomId);
  const std::string session = ann->sessionId;
  ann->Drop();
  bob->Send("Add", "while away");

  ScriptedClient back(server.Address());
  back.Reconnect(ann->roomId, session);
  ASSERT_TRUE(back.Joined());
  // Bob's line may reach the room after the join: then it comes as a patch.
  EXPECT_TRUE(WaitFor(back, [&] { return back.state.AsList()[3].AsList().Count() == 1; }));
  EXPECT_EQ(Players(back), 2);  // the seat was held

  ScriptedClient again(server.Address());
  again.Reconnect(ann->roomId, session);
  ASSERT_TRUE(again.Joined());
  EXPECT_EQ(back.Closed(), RoomProtocol::kKicked);
  again.Send("Add", "mine");
  ASSERT_TRUE(bob->Until([&](const Value&) { return bob->state.AsList()[3].AsList().Count() == 2; }));
  EXPECT_EQ(bob->state.AsList()[3].AsList()[1].AsList()[0], Value("ann"));
}

// A server that starts held hears its first callers only once it opens: a room made before it opens is found by the
// joins that came before it was made.
TEST_F(RoomServerTest, AHeldServerAnswersTheJoinsThatCameBeforeItOpenedOnceItHasItsRooms) {
  RoomServer held(tickets, 0, 1, true);
  held.Define("Tally", [] { return std::make_unique<TallyRoom>(); }, false);
  ScriptedClient early(held.Address()), second(held.Address());
  early.JoinById("made-at-the-start", {{"objectId", "ann"}, {"ticket", tickets.Issue("ann")}});
  second.JoinById("made-at-the-start", {{"objectId", "bob"}, {"ticket", tickets.Issue("bob")}});
  EXPECT_FALSE(early.Next(0.3)) << "nothing is answered before the server opens";
  held.Create("Tally", {}, "made-at-the-start");
  held.Open();
  const auto joined = early.Joined();
  ASSERT_TRUE(joined && joined->Contains("joined")) << (joined ? ToJson(*joined) : "nothing");
  ASSERT_TRUE(second.Joined());
  EXPECT_TRUE(WaitFor(early, [&] { return Players(early) == 2; }));
}

TEST_F(RoomServerTest, ARoomClosesASeatWithItsCodeAndAConsentedLeaveFreesIt) {
  auto ann = Seated("ann");
  auto bob = Seated("bob", ann->roomId);
  bob->Send("Out");
  EXPECT_EQ(bob->Closed(), RoomProtocol::kKicked);

  auto cid = Seated("cid", ann->roomId);
  cid->SendFrame(R"({"leave": true})");
  EXPECT_EQ(cid->Closed(), RoomProtocol::kNormalClose);
  ASSERT_TRUE(ann->Until(
      [&](const Value&) { return Players(*ann) == 2; }));  // the room keeps bob, whom it turned out, in its state
  EXPECT_TRUE(ann->state.AsList()[1].AsMap().Contains("bob"));
  EXPECT_FALSE(ann->state.AsList()[1].AsMap().Contains("cid"));

  EXPECT_EQ(server.Count("Tally"), 1);
  ann->SendFrame(R"({"leave": true})");
  EXPECT_EQ(ann->Closed(), RoomProtocol::kNormalClose);
}

TEST_F(RoomServerTest, ATicketServesAFewConnectionsAtOnce) {
  const std::string ticket = tickets.Issue("ann");
  const Dict options{{"objectId", "ann"}, {"ticket", ticket}};
  List<std::unique_ptr<ScriptedClient>> open;
  for (int i = 0; i < RoomTickets::kMostConnections; ++i) {
    open.Add(std::make_unique<ScriptedClient>(server.Address()));
    open.Last()->Join("Tally", options);
    ASSERT_EQ(Error(*open.Last()), 0) << "connection " << i;
  }
  ScriptedClient tooMany(server.Address());
  tooMany.Join("Tally", options);
  EXPECT_EQ(Error(tooMany), RoomProtocol::kJoinRefused);
  EXPECT_EQ(tooMany.Closed(), RoomProtocol::kNormalClose);

  open[0]->SendFrame(R"({"leave": true})");
  ASSERT_EQ(open[0]->Closed(), RoomProtocol::kNormalClose);
  open[1]->Drop();  // a lost connection's seat is held, and keeps its use until it is let go
  ScriptedClient next(server.Address()), past(server.Address());
  next.Join("Tally", options);
  EXPECT_EQ(Error(next), 0) << "the leave gave its use back";
  past.Join("Tally", options);
  EXPECT_EQ(Error(past), RoomProtocol::kJoinRefused) << "the held seat did not";
}

// A player whose passes a session asked for holds a few of them at once, the latest, and a bounded count of seats
// whatever their passes; the server's own players are not held to it.
TEST_F(RoomServerTest, APlayerOfALoginHoldsAFewPassesAndSeatsAtOnce) {
  List<std::string> passes;
  for (int i = 0; i <= RoomTickets::kMostPasses; ++i) passes.Add(tickets.Issue("ann", "", "ann's session"));
  EXPECT_EQ(tickets.Holder(passes[0]), "") << "the oldest is void";
  for (int i = 1; i < passes.Count(); ++i) EXPECT_EQ(tickets.Holder(passes[i]), "ann") << i;

  List<std::unique_ptr<ScriptedClient>> open;
  for (int i = 0; i < RoomTickets::kMostSeats; ++i) {
    open.Add(std::make_unique<ScriptedClient>(server.Address()));
    open.Last()->Join("Tally", {{"objectId", "ann"}, {"ticket", passes[1 + i % RoomTickets::kMostPasses]}});
    ASSERT_EQ(Error(*open.Last()), 0) << "seat " << i;
  }
  ScriptedClient tooMany(server.Address());
  tooMany.Join("Tally", {{"objectId", "ann"}, {"ticket", tickets.Issue("ann", "", "ann's session")}});
  EXPECT_EQ(Error(tooMany), RoomProtocol::kJoinRefused) << "a fresh pass opens no more seats";

  for (int i = 0; i < RoomTickets::kMostPasses + 1; ++i) tickets.Issue("house", "");
  const std::string house = tickets.Issue("house", "");
  EXPECT_EQ(tickets.Holder(house), "house");
  ScriptedClient houseSeat(server.Address());
  houseSeat.Join("Tally", {{"objectId", "house"}, {"ticket", house}});
  EXPECT_EQ(Error(houseSeat), 0);
}

// A socket that stops reading is owed what the room says from then on; past a bound it is dropped and its seat is
// left as a lost one's, while the others are told everything.
TEST_F(RoomServerTest, ASocketThatNeverReadsIsDroppedOnceItIsOwedTooMuch) {
  auto ann = Seated("ann");
  auto hung = Seated("bob", ann->roomId);
  auto cid = Seated("cid", ann->roomId);
  ASSERT_TRUE(WaitFor(*ann, [&] { return Players(*ann) == 3; }));
  hung->StopReading();
  const std::string big(512 * 1024, 'x');
  constexpr int kAdds = 40;  // 20 MiB for each seat, more than the socket's buffers and the bound together
  // The waits are bounds on a slow machine (a build with checks copies each frame slowly), not on the server's pace.
  for (int i = 0; i < kAdds; ++i) {
    ann->Send("Add", big);
    ASSERT_TRUE(WaitFor(*cid, [&] { return cid->state.AsList()[3].AsList().Count() == i + 1; }, 30));
    ASSERT_TRUE(WaitFor(*ann, [&] { return ann->state.AsList()[3].AsList().Count() == i + 1; }, 30));
  }
  // The dropped seat is held for two seconds, as any lost one, and then let go.
  EXPECT_TRUE(WaitFor(*ann, [&] { return Players(*ann) == 2; }, 30));
  EXPECT_FALSE(ann->state.AsList()[1].AsMap().Contains("bob"));
}

TEST_F(RoomServerTest, ASilentSocketIsPingedAndOneThatNeverAnswersIsDropped) {
  server.SetIdleLimit(std::chrono::seconds(2));
  auto ann = Seated("ann");
  auto hung = Seated("bob", ann->roomId);
  ASSERT_TRUE(WaitFor(*ann, [&] { return Players(*ann) == 2; }));
  hung->StopReading();
  ann->Send("Add", "last");  // bob's game reads one frame more at most, and then answers nothing
  // Ann says nothing either, but her game answers the pings: only bob is dropped, held two seconds and let go.
  ASSERT_TRUE(WaitFor(*ann, [&] { return Players(*ann) == 1; }, 30));
  EXPECT_FALSE(ann->state.AsList()[1].AsMap().Contains("bob"));
  ann->Send("Echo", "still here");
  const auto echo = ann->Message("Echo");
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->ToString(), "still here");
}

TEST_F(RoomServerTest, AGameThatPingsFasterThanItReadsIsOwedOnlyItsLatestPong) {
  namespace asio = boost::asio;
  // A small window of its own, so that what the server owes it lies mostly with the server.
  RawGame game(server.Address(), 64 * 1024);
  asio::ip::tcp::socket& raw = game.Raw();
  // It says what it came for first, as a game does: a socket that only pings is dropped once its first frame is due,
  // and writing the flood below takes longer than that on a slow machine.
  game.game.text(true);
  game.game.write(
      asio::buffer(ToJson(Value(Dict{{"join", "Tally"},
                                     {"how", "joinOrCreate"},
                                     {"options", Dict{{"objectId", "ann"}, {"ticket", tickets.Issue("ann")}}}}))));
  constexpr int kPings = 400'000;  // 48 MiB of pongs, far more than the sockets' buffers hold
  game.Write(Pings(kPings) + Pings(1, 'z'));

  // The pongs come unmasked, 127 bytes each; the last answers the last ping. The room's own frames of the join, which
  // come unmasked and whole too, are stepped over.
  std::string heard;
  int pongs = 0;
  bool last = false;
  while (!last) {
    char chunk[64 * 1024];
    boost::system::error_code error;
    const size_t got = raw.read_some(asio::buffer(chunk), error);
    ASSERT_FALSE(error) << error.message() << " after " << pongs << " pongs";
    heard.append(chunk, got);
    size_t at = 0;
    while (heard.size() - at >= 2) {
      const auto kind = static_cast<uint8_t>(heard[at]);
      uint64_t length = static_cast<uint8_t>(heard[at + 1]) & 0x7F;
      size_t head = 2;
      if (length >= 126) {
        const size_t bytes = length == 126 ? 2 : 8;
        if (heard.size() - at < 2 + bytes) break;
        length = 0;
        for (size_t i = 0; i < bytes; ++i) length = length << 8 | static_cast<uint8_t>(heard[at + 2 + i]);
        head += bytes;
      }
      if (heard.size() - at < head + length) break;
      if (kind != 0x81) {
        ASSERT_EQ(kind, 0x8A);
        ASSERT_EQ(length, 125u);
        ++pongs;
        last = heard[at + head] == 'z';
      }
      at += head + length;
    }
    heard.erase(0, at);
  }
  EXPECT_LT(pongs, kPings / 2);
}

int OpenFiles() { return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {})); }

// A game that never reads ends its side: by a close or a frame against the protocol, whose answering close cannot go
// out behind all the server owes it, or by shutting its socket. The server hangs up once its close has waited half the
// idle limit, or at once, instead of holding the socket as long as the game keeps its end open.
TEST_F(RoomServerTest, AGameThatNeverReadsIsHungUpOnHoweverItEndsItsSide) {
  server.SetIdleLimit(std::chrono::seconds(2));
  const std::pair<const char*, std::function<void(RawGame&)>> endings[] = {
      {"a close",
       [](RawGame& game) {
         game.Write({static_cast<char>(0x88), static_cast<char>(0x80 | 2), 0, 0, 0, 0, 0x03, static_cast<char>(0xE8)});
       }},
      {"a frame left unmasked", [](RawGame& game) { game.Write({static_cast<char>(0x89), 0}); }},
      {"its socket shut", [](RawGame& game) { game.Raw().shutdown(boost::asio::ip::tcp::socket::shutdown_send); }},
  };
  for (const auto& [what, end] : endings) {
    RawGame game(server.Address());
    const int open = OpenFiles();
    // On a slow machine the server may give up on the game that never reads while the flood is still being
    // written, before the game has ended its side at all: it has hung up all the same.
    bool gaveUp = false;
    try {
      game.Write(Pings(400'000));  // until the server's pongs fill the sockets' buffers and wait in its outbox
    } catch (const boost::system::system_error&) {
      gaveUp = true;
    }
    if (!gaveUp) end(game);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (OpenFiles() >= open && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LT(OpenFiles(), open) << "the server still holds the socket of a game that ended with " << what;
  }
}

TEST_F(RoomServerTest, WithNoFilesLeftTheRoomPortRestsAndTakesTheNextCallerOnceThereAreSome) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  // The checked build's runtimes need files of this process too, which the test takes away from them: the
  // undefined-behaviour checks probe whether memory can be read through a pipe, and with no file for the pipe they
  // take every object they look at for a broken one. The address checks come with them in that build.
  GTEST_SKIP() << "not in the checked build, whose runtimes run out of files with the server";
#endif
#endif
  const int port = std::stoi(server.Address().substr(server.Address().rfind(':') + 1));
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = static_cast<rlim_t>(OpenFiles() + 64);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const ScopeExit restore([&] { setrlimit(RLIMIT_NOFILE, &saved); });

  // Callers that connect and say nothing. Their sockets are made first, so that the server has only a few files
  // left for the calls it takes, and the rest wait for it.
  List<int> idle;
  const ScopeExit closeAll([&] {
    for (const int socket : idle) close(socket);
  });
  for (int i = 0; i < 54; ++i) idle.Add(::socket(AF_INET, SOCK_STREAM, 0));
  ASSERT_TRUE(idle.All([](int socket) { return socket >= 0; }));
  for (const int socket : idle) {
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port))};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double before = server.CpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LT(server.CpuSeconds() - before, 0.25) << "it must not spin on a failing accept";

  setrlimit(RLIMIT_NOFILE, &saved);  // the files come back: the waiting callers are taken, and a player after them
  auto ann = Seated("ann");
  EXPECT_EQ(ann->Message("Welcome", 5), Value("ann"));
}

// Callers that connect and keep still cannot hold the files that players need: past a bound, the oldest of them is
// closed for the next, and a player's join is answered at once.
TEST_F(RoomServerTest, CallersThatKeepStillPastABoundAreClosedOldestFirstAndAPlayerIsSeatedAtOnce) {
  const int port = std::stoi(server.Address().substr(server.Address().rfind(':') + 1));
  const int callers = static_cast<int>(RoomServer::kMostUnheardSockets) + 100;
  List<int> still;
  const ScopeExit closeAll([&] {
    for (const int socket : still) close(socket);
  });
  const int before = OpenFiles();
  for (int i = 0; i < callers; ++i) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port))};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    still.Add(socket);
  }
  // The oldest are closed: each reads the end of its stream, and the newest stay open.
  const auto closed = [](int socket) {
    pollfd wanted{.fd = socket, .events = POLLIN};
    char byte = 0;
    return poll(&wanted, 1, 0) == 1 && recv(socket, &byte, 1, MSG_DONTWAIT) == 0;
  };
  // Each is closed on its own socket's thread, so the ends may reach the callers in any order.
  const auto allOldestClosed = [&] {
    for (int i = 0; i < 100; ++i) {
      if (!closed(still[i])) return false;
    }
    return true;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!allOldestClosed() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(closed(still[i])) << "caller " << i;
  for (int i = 100; i < callers; ++i) EXPECT_FALSE(closed(still[i])) << "caller " << i;
  // This process is the server too: the callers' own sockets, and the server's side of the newest only.
  EXPECT_LE(OpenFiles() - before, callers + static_cast<int>(RoomServer::kMostUnheardSockets) + 8);

  const auto started = std::chrono::steady_clock::now();
  auto ann = Seated("ann");
  EXPECT_EQ(ann->Message("Welcome", 5), Value("ann"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << "well before the still are dropped";
}

// A room that nothing ends, for work posted from outside.
// A room that writes down the ticks of its repeating timers: two at one period, which tick together, and a faster one.
struct Ticks {
  std::mutex mutex;
  std::string order;  // 'a' and 'b' of the slow pair
  int fast = 0;
};

class TickingRoom : public Room {
 public:
  explicit TickingRoom(Ticks& ticks) : ticks_(ticks) {
    state = New<LobbyRoomState>();
    disposeWhenEmpty = false;
  }
  void OnCreate(const Dict&) override {
    first_ = Every(100, [this] { Note('a'); });
    Every(100, [this] { Note('b'); });
    Every(30, [this] {
      std::lock_guard lock(ticks_.mutex);
      ++ticks_.fast;
    });
  }
  void StopFirst() { Cancel(first_); }
  void Close() { Dispose(); }

 private:
  void Note(char tick) {
    std::lock_guard lock(ticks_.mutex);
    ticks_.order += tick;
  }
  Ticks& ticks_;
  int first_ = 0;
};

// The rooms of a thread share its timers, and each room still ticks at each of its periods, its timers of one period
// in the order it asked for them; a cancelled timer, and every timer of a room that is gone, ticks no more.
TEST_F(RoomServerTest, EachRoomsRepeatingTimersTickAtTheirPeriodsUntilCancelledOrTheRoomIsGone) {
  RoomServer shared(tickets, 0, 2);
  constexpr int kRooms = 6;
  std::vector<Ticks> ticks(kRooms);
  std::atomic<int> made{0};
  shared.Define("Ticking", [&] { return std::make_unique<TickingRoom>(ticks[made++]); }, false);
  std::vector<std::string> rooms;
  for (int r = 0; r < kRooms; ++r) rooms.push_back(shared.Create("Ticking", {}));
  const auto read = [&](int r) {
    std::lock_guard lock(ticks[r].mutex);
    return std::pair(ticks[r].order, ticks[r].fast);
  };
  // Until each room has ticked a few times, however slow the machine; none ticks more often than its periods allow.
  const auto began = std::chrono::steady_clock::now();
  const auto until = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  };
  ASSERT_TRUE(until([&] {
    for (int r = 0; r < kRooms; ++r) {
      const auto [order, fast] = read(r);
      if (order.size() < 8 || fast < 12) return false;
    }
    return true;
  }));
  std::vector<std::pair<std::string, int>> seen;
  for (int r = 0; r < kRooms; ++r) seen.push_back(read(r));
  const auto elapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
  for (int r = 0; r < kRooms; ++r) {
    const auto& [order, fast] = seen[r];
    const int pairs = static_cast<int>(order.size()) / 2;
    EXPECT_LE(pairs, elapsedMs / 100 + 1) << r << " after " << elapsedMs << " ms";
    std::string alternating;
    for (int i = 0; i < pairs; ++i) alternating += "ab";
    EXPECT_EQ(order.substr(0, alternating.size()), alternating) << r;
    EXPECT_LE(fast, elapsedMs / 30 + 1) << r << " after " << elapsedMs << " ms";
  }

  // What each room had ticked as the cancel and the close ran, taken on the room's own thread.
  std::mutex mutex;
  std::optional<std::pair<std::string, int>> stopped, closed;
  shared.Post(rooms[0], [&](Room& room) {
    static_cast<TickingRoom&>(room).StopFirst();
    const auto now = read(0);
    std::lock_guard lock(mutex);
    stopped = now;
  });
  shared.Post(rooms[1], [&](Room& room) {
    static_cast<TickingRoom&>(room).Close();
    const auto now = read(1);
    std::lock_guard lock(mutex);
    closed = now;
  });
  ASSERT_TRUE(until([&] {
    std::lock_guard lock(mutex);
    return stopped && closed;
  }));
  const auto other = read(2);
  const auto count = [](const std::string& order, char tick) { return std::count(order.begin(), order.end(), tick); };
  // The cancelled timer's twin ticks twice more, and the rooms beside it tick on.
  ASSERT_TRUE(until([&] {
    const auto [order, fast] = read(0);
    return count(order, 'b') >= count(stopped->first, 'b') + 2 && fast > stopped->second &&
           read(2).second > other.second;
  }));
  EXPECT_EQ(count(read(0).first, 'a'), count(stopped->first, 'a'));
  EXPECT_EQ(read(1), *closed);
}

// A room whose heartbeat may come early, with the patch of a game's word shortly before its time. Each beat tells how
// long after the last word it ran: one that came with a word's handler runs at once after it.
class BeatingRoom : public TallyRoom {
 public:
  static constexpr int64_t kPeriodMs = 800;
  void OnCreate(const Dict&) override {
    Every(
        kPeriodMs,
        [this] {
          const auto since = std::chrono::steady_clock::now() - lastWord_;
          Broadcast("Beat", std::chrono::duration_cast<std::chrono::microseconds>(since).count());
        },
        true);
  }
  void OnMessage(RoomSeat& seat, const std::string& type, const Value& body) override {
    lastWord_ = std::chrono::steady_clock::now();
    TallyRoom::OnMessage(seat, type, body);
  }

 private:
  std::chrono::steady_clock::time_point lastWord_;
};

// The heartbeat that may come early goes out in the same send as the patch of a word near its time, where it took a
// send of its own, and still once a period: never more than an eighth of a period nearer or further apart.
TEST_F(RoomServerTest, AHeartbeatThatMayComeEarlyGoesOutWithThePatchBeforeItStillOnceAPeriod) {
  namespace asio = boost::asio;
  using Steady = std::chrono::steady_clock;
  server.Define("Beating", [] { return std::make_unique<BeatingRoom>(); });
  RawGame game(server.Address());
  game.game.text(true);
  const auto say = [&](const std::string& text) { game.game.write(asio::buffer(text)); };
  // Each read of the socket as it came, its frames in order: one send of the server comes in one read.
  struct Beat {
    Steady::time_point at;
    bool afterAPatchOfTheSameRead = false;
    int64_t afterTheWordUs = 0;  // as the room tells it
  };
  std::mutex mutex;
  std::vector<Beat> beats;
  std::atomic<int> patches{0};
  std::thread reader([&] {
    std::string pending;
    for (;;) {
      char chunk[64 * 1024];
      boost::system::error_code error;
      const size_t got = game.Raw().read_some(asio::buffer(chunk), error);
      if (error) return;
      const Steady::time_point at = Steady::now();
      pending.append(chunk, got);
      bool patchBefore = false;
      for (;;) {  // the server's frames come unmasked, whole and text
        if (pending.size() < 2) break;
        size_t length = static_cast<uint8_t>(pending[1]);
        size_t head = 2;
        ASSERT_NE(length, 127u);  // no frame of this room is that long
        if (length == 126) {
          if (pending.size() < 4) break;
          length = static_cast<uint8_t>(pending[2]) << 8 | static_cast<uint8_t>(pending[3]);
          head = 4;
        }
        if (pending.size() < head + length) break;
        const std::string text = pending.substr(head, length);
        pending.erase(0, head + length);
        if (text.find(R"("message":"Beat")") != std::string::npos) {
          std::lock_guard lock(mutex);
          beats.push_back({at, patchBefore, ParseJson(text).Get("body").To<int64_t>()});
        }
        patchBefore = text.starts_with(R"({"seq":)");
        if (patchBefore) ++patches;
      }
    }
  });
  say(ToJson(Value(Dict{{"join", "Beating"},
                        {"how", "joinOrCreate"},
                        {"options", Dict{{"objectId", "ann"}, {"ticket", tickets.Issue("ann")}}}})));
  const auto begin = Steady::now();
  for (int word = 0; Steady::now() - begin < std::chrono::milliseconds(3 * BeatingRoom::kPeriodMs + 300); ++word) {
    say(ToJson(Value(Dict{{"send", "Add"}, {"body", Format("word {0}", word)}})));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  boost::system::error_code ignored;
  game.Raw().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  reader.join();

  EXPECT_GT(patches, 40);
  ASSERT_GE(beats.size(), 3u);
  EXPECT_LE(beats.size(), 5u);
  // The first may come at its tick, before any word; each after it has a word in the eighth of a period before it.
  // The bounds leave the reading thread room to be late on a busy machine: a beat that ran at every word, or one
  // whose tick passed it by twice, falls far outside them.
  // One that ran at its tick instead would run at a moment between two words, 40 ms apart.
  for (size_t i = 1; i < beats.size(); ++i) {
    EXPECT_TRUE(beats[i].afterAPatchOfTheSameRead) << "beat " << i;
    EXPECT_LT(beats[i].afterTheWordUs, 5000) << "beat " << i;
    const auto apart = std::chrono::duration_cast<std::chrono::milliseconds>(beats[i].at - beats[i - 1].at).count();
    EXPECT_GE(apart, BeatingRoom::kPeriodMs / 2) << "beat " << i;
    EXPECT_LE(apart, BeatingRoom::kPeriodMs * 3 / 2) << "beat " << i;
  }
}

class KeptRoom : public Room {
 public:
  KeptRoom() {
    state = New<LobbyRoomState>();
    disposeWhenEmpty = false;
  }
};

// With no count of threads the server has one for each core that the process may use; on many threads each room's
// work still runs one piece at a time, in the order each poster posted it.
TEST_F(RoomServerTest, OnManyThreadsEachRoomsWorkRunsAloneAndInOrder) {
  EXPECT_EQ(server.ThreadCount(), RoomServer::MachineThreads());
  RoomServer busy(tickets, 0, 8);
  busy.Define("Kept", [] { return std::make_unique<KeptRoom>(); }, false);
  for (int r = 0; r < RoomServer::kRoomsPerThread * 3; ++r) busy.Create("Kept", {});  // four threads in use
  constexpr int kRooms = 4, kPosters = 4, kEach = 300;
  struct Tally {
    std::atomic<bool> running{false};
    std::atomic<int> overlaps{0}, done{0};
    std::vector<int> last = std::vector<int>(kPosters, -1);
    int outOfOrder = 0;  // only ever touched by the room's own work
  };
  std::vector<Tally> tallies(kRooms);
  std::vector<std::string> rooms;
  for (int r = 0; r < kRooms; ++r) rooms.push_back(busy.Create("Kept", {}));
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int n = 0; n < kEach; ++n) {
        for (int r = 0; r < kRooms; ++r) {
          busy.Post(rooms[r], [&tally = tallies[r], p, n](Room&) {
            if (tally.running.exchange(true)) ++tally.overlaps;
            if (tally.last[p] != n - 1) ++tally.outOfOrder;
            tally.last[p] = n;
            tally.running = false;
            ++tally.done;
          });
        }
      }
    });
  }
  for (std::thread& poster : posters) poster.join();
  for (int wait = 0; wait < 500 && std::any_of(
                                       tallies.begin(), tallies.end(),
                                       [](const Tally& tally) { return tally.done < kPosters * kEach; });
       ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (const Tally& tally : tallies) {
    EXPECT_EQ(tally.done, kPosters * kEach);
    EXPECT_EQ(tally.overlaps, 0);
    EXPECT_EQ(tally.outOfOrder, 0);
  }
}

class EndedRoom : public KeptRoom {
 public:
  using Room::Dispose;
};

// The threads that rooms are dealt to: a new room goes to the one in use that holds the fewest open rooms, another
// comes into use only once each of those is full, and a room that ends gives its place back.
TEST_F(RoomServerTest, ANewRoomGoesToTheLeastHeldThreadInUseAndAnotherOnlyOnceTheyAreFull) {
  RoomServer dealt(tickets, 0, 3);
  dealt.Define("Kept", [] { return std::make_unique<EndedRoom>(); }, false);
  std::mutex mutex;
  std::map<std::string, std::thread::id> threadOf;
  const auto make = [&](int count) {
    std::vector<std::string> made;
    for (int r = 0; r < count; ++r) made.push_back(dealt.Create("Kept", {}));
    for (const std::string& id : made) {
      dealt.Post(id, [&, id](Room&) {
        std::lock_guard lock(mutex);
        threadOf[id] = std::this_thread::get_id();
      });
    }
    for (int wait = 0; wait < 500; ++wait) {
      {
        std::lock_guard lock(mutex);
        if (std::all_of(made.begin(), made.end(), [&](const auto& id) { return threadOf.contains(id); })) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard lock(mutex);
    std::map<std::thread::id, int> counts;
    for (const std::string& id : made) ++counts[threadOf.at(id)];
    return std::pair(made, counts);
  };
  constexpr int kFull = RoomServer::kRoomsPerThread;
  const auto [first, onFirst] = make(kFull);
  ASSERT_EQ(onFirst.size(), 1u);
  const std::thread::id firstThread = onFirst.begin()->first;
  const auto [second, onSecond] = make(kFull);  // the first is full: every one to the second, none to the third
  ASSERT_EQ(onSecond.size(), 1u);
  EXPECT_NE(onSecond.begin()->first, firstThread);
  for (int r = 0; r < 10; ++r) dealt.Post(first[r], [](Room& room) { static_cast<EndedRoom&>(room).Dispose(); });
  for (int wait = 0; wait < 500 && dealt.Count("Kept") > 2 * kFull - 10; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(dealt.Count("Kept"), 2 * kFull - 10);
  const auto [refill, onRefill] = make(10);  // to the places given back
  EXPECT_EQ(onRefill, (std::map<std::thread::id, int>{{firstThread, 10}}));
  const auto [third, onThird] = make(2);
  ASSERT_EQ(onThird.size(), 1u);
  EXPECT_NE(onThird.begin()->first, firstThread);
  EXPECT_NE(onThird.begin()->first, onSecond.begin()->first);
}

// A socket is taken on one thread and moves to its room's once its join has found the room, while the room already
// sends to it: what the room sends, the answers to what the game sent on the heels of its join, and the close, come
// in the order they were given, whatever the thread each was given on.
TEST_F(RoomServerTest, ASocketThatMovesToItsRoomsThreadKeepsItsFramesInOrderUpToItsClose) {
  RoomServer spread(tickets, 0, 6);
  spread.Define("Burst", [] { return std::make_unique<BurstRoom>(); }, false);
  spread.Define("Kept", [] { return std::make_unique<KeptRoom>(); }, false);
  for (int r = 0; r < RoomServer::kRoomsPerThread * 5; ++r) spread.Create("Kept", {});  // every thread in use
  constexpr int kGames = 12, kEchoes = 30;
  std::vector<std::unique_ptr<ScriptedClient>> games;
  for (int g = 0; g < kGames; ++g) {
    const std::string player = Format("p{0}", g);
    games.push_back(std::make_unique<ScriptedClient>(spread.Address()));
    games.back()->JoinById(spread.Create("Burst", {}), {{"objectId", player}, {"ticket", tickets.Issue(player)}});
    for (int n = 0; n < kEchoes; ++n) games.back()->Send("Echo", n);
    games.back()->Send("Out");
  }
  for (int g = 0; g < kGames; ++g) {
    ScriptedClient* game = games[g].get();
    ASSERT_TRUE(game->Joined());
    List<std::string> heard;
    while (const auto frame = game->Next()) {
      if (frame->Contains("message")) heard.Add(frame->Get("message").ToString() + " " + frame->Get("body").ToString());
    }
    List<std::string> expected{Format("Welcome p{0}", g)};
    for (int n = 0; n < BurstRoom::kBurst; ++n) expected.Add(Format("Burst {0}", n));
    for (int n = 0; n < kEchoes; ++n) expected.Add(Format("Echo {0}", n));
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(game->Closed(), RoomProtocol::kKicked);
  }
}

}  // namespace
