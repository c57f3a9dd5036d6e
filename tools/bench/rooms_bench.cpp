#include <benchmark/benchmark.h>

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/json.h"
#include "battle/engine/gm_pvp.h"
#include "battle/engine/pvp_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_user.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "data/client/local_server.h"
#include "data/master/master_source.h"
#include "data/master/master_table.h"
#include "dev/room_kit.h"
#include "dev/soak/bot.h"
#include "server/rooms/kept_matches.h"
#include "server/rooms/pvp_battle_room.h"
#include "server/rooms/room_tickets.h"
#include "server/store/database.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Tcp = asio::ip::tcp;
using Steady = std::chrono::steady_clock;

constexpr int kActionsPerSecond = 10;
constexpr double kLoadSeconds = 8;

// One honest match of the soak's world, played out once: every match of the load replays its moves.
struct Script {
  std::string seeds;
  List<Ref<UserAction>> moves;  // after the room's two starts
};

Script WriteScript(uint64_t seed) {
  const Soak::World world{.skills = false, .monsterStrength = 0.3};
  world.Install();
  const Soak::Scenario scenario(world, "PvP", seed);
  const Soak::Match match = scenario.Start();
  for (const char* player : {"Player1", "Player2"}) {
    const auto start = New<UserAction>("GameStart");
    start->UserId = player;
    match.Act(start);
  }
  Soak::Bot bot(5);
  Script script;
  const List<std::string> unsent{"GameStart", "ActBattleEnd", "Stop", "AddHand", "CheatUseCard", "PassMyTurn"};
  while (!match.IsOver() && script.moves.Count() < kActionsPerSecond * kLoadSeconds) {
    const Ref<UserAction> move = bot.NextMove(match);
    if (!unsent.Contains(move->Action) && !match.Act(move).Empty()) script.moves.Add(move);
  }
  const auto packet = New<PvPInfoPacket>();
  packet->BattleSeeds = scenario.seeds;
  packet->GameMod = "PvP";
  script.seeds = Util::SerializeJson(packet);
  return script;
}

// The longest of a few matches, so that few follow one another in the load.
Script LongestScript() {
  Script longest;
  for (uint64_t seed = 1; seed <= 40 && longest.moves.Count() < kActionsPerSecond * kLoadSeconds; ++seed) {
    Script script = WriteScript(seed);
    if (script.moves.Count() > longest.moves.Count()) longest = std::move(script);
  }
  return longest;
}

// Both starts, then the moves; false at the first that the referee refuses. Apart, so that a count of instructions
// can take in this alone (`--toggle-collect='*Referee*'`).
[[gnu::noinline]] bool Referee(PvPMaster& referee, const List<Ref<UserAction>>& moves) {
  for (const Ref<GMPvP>& engine : {referee.master1, referee.master2}) {
    const auto start = New<UserAction>("GameStart");
    start->UserId = engine->User()->objectId;
    if (!referee.Action(start)) return false;
  }
  return moves.All([&referee](const Ref<UserAction>& move) { return referee.Action(move) != nullptr; });
}

// A match of the load as a room's referee starts it: both engines built from the match's seeds and left unwatched, as
// the room's are, and a fresh copy of the script's moves.
struct RefereedScript {
  Ref<PvPMaster> referee = New<PvPMaster>();
  List<Ref<GMPvP>> engines;
  List<Ref<UserAction>> moves;
};

RefereedScript StartReferee(const PvPInfoPacket& packet, const Script& script) {
  RefereedScript match;
  for (const Ref<BattleSeed>& seed : packet.BattleSeeds) {
    match.engines.Add(MakePvPEngine(packet.GameMod, GameMaster::GenerateBattleStatus(seed)));
    match.engines.Last()->StayUnwatched();
  }
  match.referee->Init(match.engines[0], match.engines[1]);
  match.moves = script.moves.Select([](const Ref<UserAction>& move) { return move->Clone(); });
  return match;
}

// What a room's referee pays for the moves of one match of the load, without the room around it: both engines built
// from the match's seeds, unwatched as the room's are, then its two starts and every move of the script through the
// referee. `per_move` is the referee's time a move, the starts shared out over the moves.
void RefereedMatch(benchmark::State& state) {
  const Script script = LongestScript();
  const auto packet = Util::DeserializeJson<PvPInfoPacket>(script.seeds);
  for (auto _ : state) {
    state.PauseTiming();
    const auto [referee, engines, moves] = StartReferee(*packet, script);
    state.ResumeTiming();
    if (!Referee(*referee, moves)) state.SkipWithError("the referee refused a move of the script");
  }
  state.counters["moves"] = script.moves.Count();
  state.counters["per_move"] =
      benchmark::Counter(static_cast<double>(script.moves.Count()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(RefereedMatch)->Unit(benchmark::kMillisecond);

// A live server makes new matches all the time. The referee's moves of one match as above, each after another battle
// was made from the match's seed (not timed); `per_move` is the referee's time a move, the starts left out. Apart, so
// that a count of instructions can take in the moves alone (`--toggle-collect='*RefereeMove*'`).
[[gnu::noinline]] void MakeAnotherBattle(const Ref<BattleSeed>& seed) {
  const Ref<BattleSnapShot> made = GameMaster::GenerateBattleStatus(seed);
  benchmark::DoNotOptimize(made.Get());
}

[[gnu::noinline]] bool RefereeMove(PvPMaster& referee, const Ref<UserAction>& move) {
  return referee.Action(move) != nullptr;
}

void RefereedMatchAmidNewBattles(benchmark::State& state) {
  const Script script = LongestScript();
  const auto packet = Util::DeserializeJson<PvPInfoPacket>(script.seeds);
  for (auto _ : state) {
    state.PauseTiming();
    const auto [referee, engines, moves] = StartReferee(*packet, script);
    for (const Ref<GMPvP>& engine : engines) {
      const auto start = New<UserAction>("GameStart");
      start->UserId = engine->User()->objectId;
      if (!RefereeMove(*referee, start)) state.SkipWithError("the referee refused a start");
    }
    for (const Ref<UserAction>& move : moves) {
      MakeAnotherBattle(packet->BattleSeeds[0]);
      state.ResumeTiming();
      const bool taken = RefereeMove(*referee, move);
      state.PauseTiming();
      if (!taken) state.SkipWithError("the referee refused a move of the script");
    }
    state.ResumeTiming();
  }
  state.counters["moves"] = script.moves.Count();
  state.counters["per_move"] =
      benchmark::Counter(static_cast<double>(script.moves.Count()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(RefereedMatchAmidNewBattles)->Unit(benchmark::kMillisecond);

// A room's thread plays one move of each of its many matches in turn, so that a match's two engines are no longer in
// the cache when its next move comes. So many matches' referees started at once from the match's seeds, then both
// starts of every match, then move 0 of every match, move 1 of every match and so on; `per_move` is the referee's time
// a move, the starts shared out over the moves. Apart, so that a count of instructions can take in the moves alone
// (`--toggle-collect='*RefereeInTurns*'`).
[[gnu::noinline]] bool RefereeInTurns(std::vector<RefereedScript>& matches) {
  bool taken = true;
  for (RefereedScript& match : matches) {
    for (const Ref<GMPvP>& engine : match.engines) {
      const auto start = New<UserAction>("GameStart");
      start->UserId = engine->User()->objectId;
      taken = match.referee->Action(start) != nullptr && taken;
    }
  }
  const int moves = matches.empty() ? 0 : matches.front().moves.Count();
  for (int move = 0; move < moves; ++move) {
    for (RefereedScript& match : matches) taken = match.referee->Action(match.moves[move]) != nullptr && taken;
  }
  return taken;
}

void RefereedMatchesInTurns(benchmark::State& state) {
  const Script script = LongestScript();
  const auto packet = Util::DeserializeJson<PvPInfoPacket>(script.seeds);
  const auto count = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    std::vector<RefereedScript> matches;
    matches.reserve(count);
    for (size_t i = 0; i < count; ++i) matches.push_back(StartReferee(*packet, script));
    const auto begin = Steady::now();
    const bool taken = RefereeInTurns(matches);
    state.SetIterationTime(std::chrono::duration<double>(Steady::now() - begin).count());
    if (!taken) state.SkipWithError("the referee refused a move of the script");
  }
  state.counters["moves"] = script.moves.Count();
  state.counters["per_move"] =
      benchmark::Counter(static_cast<double>(script.moves.Count() * count),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(RefereedMatchesInTurns)->ArgName("matches")->Arg(400)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A game's socket that only sends its script and notes when the room's list grows.
class LoadSocket : public std::enable_shared_from_this<LoadSocket> {
 public:
  LoadSocket(asio::io_context& io, const std::string& address) : socket_(asio::make_strand(io)) {
    const size_t colon = address.rfind(':');
    Tcp::resolver resolver(io);
    asio::connect(socket_.next_layer(), resolver.resolve(address.substr(0, colon), address.substr(colon + 1)));
    socket_.handshake(address, "/");
  }

  void Start() { Read(); }

  void Send(std::string frame) {
    asio::post(socket_.get_executor(), [self = shared_from_this(), frame = std::move(frame)]() mutable {
      self->outbox_.push_back(std::move(frame));
      if (self->outbox_.size() == 1) self->Write();
    });
  }

  void Close() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
      beast::error_code ignored;
      self->socket_.next_layer().close(ignored);
    });
  }

  // The place of each action that came, and when; read once the load is over.
  std::vector<std::pair<int, Steady::time_point>> arrivals;
  std::atomic<int> count{0};  // of the room's list as this socket knows it

 private:
  void Read() {
    socket_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, size_t) {
      if (error) return;
      const std::string text = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      // A new action is a change at [3, place] of the state: found without reading the whole frame.
      for (size_t at = text.find("\"p\":[3,"); at != std::string::npos; at = text.find("\"p\":[3,", at + 1)) {
        const int place = std::atoi(text.c_str() + at + 7);
        self->arrivals.emplace_back(place, Steady::now());
        self->count = std::max(self->count.load(), place + 1);
      }
      if (text.find("\"joined\"") != std::string::npos) self->count = 0;
      self->Read();
    });
  }

  void Write() {
    socket_.text(true);
    socket_.async_write(asio::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code error, size_t) {
      self->outbox_.pop_front();
      if (!error && !self->outbox_.empty()) self->Write();
    });
  }

  websocket::stream<Tcp::socket> socket_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
};

std::string Frame(const std::string& type, const Value& body) {
  return ToJson(Value(Dict{{"send", type}, {"body", body}}));
}

using SendTimes = std::vector<std::vector<Steady::time_point>>;  // of each slot's actions, in order

struct Match {
  std::shared_ptr<LoadSocket> sides[2];
};

// The matches of the load. No match lasts the load: each of the concurrent ones is followed by another, ready and
// waiting, when it ends.
struct Load {
  Load(const Script& script, int concurrent) : concurrent(concurrent), moves(script.moves.Count()) {
    inTurn = moves > 0 ? (total + moves - 1) / moves : 1;
    matches.resize(static_cast<size_t>(concurrent) * inTurn);
  }

  // The t-th action of the slot's load is move t % moves of its match number t / moves.
  Match& Of(int slot, int t) { return matches[static_cast<size_t>(slot) * inTurn + t / moves]; }

  bool AllStarted() const {
    return std::all_of(matches.begin(), matches.end(), [](const Match& m) { return m.sides[1]->count >= 2; });
  }

  const int concurrent;  // matches at once
  const int moves;
  const int total = static_cast<int>(kActionsPerSecond * kLoadSeconds);
  int inTurn = 1;
  std::vector<Match> matches;
};

// The games' side: an io context for each of its threads, whose sockets take them in turn, so that the games do not
// wait on one another for one poll of all their sockets.
struct GameThreads {
  explicit GameThreads(int count) {
    for (int i = 0; i < count; ++i) {
      contexts.push_back(std::make_unique<asio::io_context>(1));
      works.push_back(asio::make_work_guard(*contexts.back()));
    }
    for (const auto& context : contexts) threads.emplace_back([&io = *context] { io.run(); });
  }
  ~GameThreads() {
    works.clear();
    for (const auto& context : contexts) context->stop();
    for (std::thread& thread : threads) thread.join();
  }
  asio::io_context& Next() { return *contexts[next++ % contexts.size()]; }

  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> works;
  std::vector<std::thread> threads;
  size_t next = 0;
};

// Makes each match's room and seats both players, who say they are ready.
void OpenMatches(Load& load, RoomServer& rooms, RoomTickets& tickets, GameThreads& games, const Script& script) {
  for (Match& match : load.matches) {
    const std::string room = rooms.Create("PvPBattle", {{"seeds", script.seeds}});
    for (int side = 0; side < 2; ++side) {
      const std::string player = side == 0 ? "Player1" : "Player2";
      match.sides[side] = std::make_shared<LoadSocket>(games.Next(), rooms.Address());
      match.sides[side]->Start();
      match.sides[side]->Send(ToJson(Value(Dict{
          {"join", room}, {"how", "id"}, {"options", Dict{{"objectId", player}, {"ticket", tickets.Issue(player)}}}})));
      match.sides[side]->Send(Frame("PvPCommand", Dict{{"Action", "Ready"}}));
    }
  }
}

std::string ActionFrame(const UserAction& action, int index) {
  return Frame("UserActions", List<Value>{Value(Dict{{"UserId", action.UserId},
                                                     {"Action", action.Action},
                                                     {"Param1", action.Param1},
                                                     {"Param2", action.Param2},
                                                     {"Index", index},
                                                     {"ExtraBool", action.ExtraBool},
                                                     {"Param3", action.Param3}})});
}

// Every slot sends its next action each period, noting when.
void SendActions(Load& load, const Script& script, SendTimes& sent) {
  const auto begin = Steady::now();
  const auto period = std::chrono::microseconds(1'000'000 / kActionsPerSecond);
  for (int t = 0; t < load.total && load.moves > 0; ++t) {
    const int move = t % load.moves;
    const UserAction& action = *script.moves[move];
    const int side = action.UserId == "Player1" ? 0 : 1;
    const std::string frame = ActionFrame(action, move + 2);
    // Spread over the period, so that the matches do not all send at the same instant.
    for (int m = 0; m < load.concurrent; ++m) {
      std::this_thread::sleep_until(begin + period * t + period * m / load.concurrent);
      sent[m].push_back(Steady::now());
      load.Of(m, t).sides[side]->Send(frame);
    }
  }
}

// From each send to the action's arrival at the opponent; an action that never came is not relayed.
void CountRelays(benchmark::State& state, Load& load, const Script& script, const SendTimes& sent, double cpu) {
  std::vector<double> latencies;
  int lost = 0;
  for (int m = 0; m < load.concurrent; ++m) {
    for (int t = 0; t < static_cast<int>(sent[m].size()); ++t) {
      const int move = t % load.moves;
      const UserAction& action = *script.moves[move];
      const LoadSocket& opponent = *load.Of(m, t).sides[action.UserId == "Player1" ? 1 : 0];
      const auto arrived = std::find_if(opponent.arrivals.begin(), opponent.arrivals.end(),
                                        [&](const auto& each) { return each.first == move + 2; });
      if (arrived == opponent.arrivals.end()) {
        ++lost;
        continue;
      }
      latencies.push_back(std::chrono::duration<double, std::milli>(arrived->second - sent[m][t]).count());
    }
  }
  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double share) {
    return latencies.empty() ? 0 : latencies[static_cast<size_t>(share * (latencies.size() - 1))];
  };
  const double seconds = static_cast<double>(load.total) / kActionsPerSecond;
  state.counters["matches"] = load.concurrent;
  state.counters["seconds"] = seconds;
  state.counters["actions"] = static_cast<double>(latencies.size());
  state.counters["not_relayed"] = lost;
  state.counters["p50_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["cpu_ms_per_match_s"] = cpu * 1000 / load.concurrent / seconds;  // processor ms per match and second
}

// So many live matches at once on loopback for eight seconds, each sending ten actions a second that its room referees
// on its engines: from a move's send to its arrival at the opponent, and the room server's processor time for one
// match. The room server has a thread for each core that the bench may run on; the games' sockets have half as many
// of their own, each with its own io context. With `keeper`, each room keeps its match in a store for a restart
// after every action, as the live server's rooms do.
void RelayLoad(benchmark::State& state, const PvPBattleRoom::Keeper& keeper = {}) {
  const Script script = LongestScript();
  RoomTickets tickets;
  RoomServer rooms(tickets);
  rooms.Define(
      "PvPBattle", [keeper] { return std::make_unique<PvPBattleRoom>(nullptr, nullptr, nullptr, keeper); }, false);
  GameThreads games(std::max(2, rooms.ThreadCount() / 2));

  Load load(script, static_cast<int>(state.range(0)));
  OpenMatches(load, rooms, tickets, games, script);
  for (int wait = 0; wait < 3000 && !load.AllStarted(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!load.AllStarted() || load.moves == 0) state.SkipWithError("the matches did not start");

  SendTimes sent(load.concurrent);
  double cpu = 0;
  for (auto _ : state) {
    const double cpuBefore = rooms.CpuSeconds();
    SendActions(load, script, sent);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    cpu = rooms.CpuSeconds() - cpuBefore;
  }
  CountRelays(state, load, script, sent, cpu);
  state.counters["threads"] = rooms.ThreadCount();

  for (Match& match : load.matches) {
    for (auto& side : match.sides) side->Close();
  }
}
void LiveMatchRelay(benchmark::State& state) { RelayLoad(state); }
BENCHMARK(LiveMatchRelay)
    ->ArgName("matches")
    ->Arg(200)
    ->Arg(2000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// The room's own work for a move without the sockets: so many matches on a room server of one thread, each seat a
// local link, and every match sends its script's next move in turn, each round once the one before reached both seats.
// The frames are read on the sender's thread, as a socket's are on its own; `per_move` is the room thread's processor
// time a move (the referee, the patch and the frames for both seats), the rooms' heartbeats of those seconds among it.
// Callgrind counts a move's handling alone with `--toggle-collect='RoomHub::OnFrame*'`, and a welcome's with
// `--toggle-collect='RoomHub::Welcome*'`.
void RoomMoves(benchmark::State& state) {
  const Script script = LongestScript();
  RoomTickets tickets;
  RoomServer rooms(tickets, 0, 1);
  rooms.Define("PvPBattle", [] { return std::make_unique<PvPBattleRoom>(); }, false);
  struct Seat {
    std::shared_ptr<RoomLocalLink> link;
    std::atomic<int> count{0};  // of the room's list as this seat knows it, from the patches it was sent
  };
  const int matches = static_cast<int>(state.range(0));
  std::vector<std::array<Seat, 2>> seats(static_cast<size_t>(matches));
  const auto relayed = [&](int least) {  // every seat has so many actions of its room's list
    for (int wait = 0; wait < 6000; ++wait) {
      if (std::all_of(seats.begin(), seats.end(),
                      [&](const auto& both) { return both[0].count >= least && both[1].count >= least; })) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  };
  for (auto& both : seats) {
    const std::string room = rooms.Create("PvPBattle", {{"seeds", script.seeds}});
    for (int side = 0; side < 2; ++side) {
      Seat& seat = both[side];
      seat.link = rooms.OpenLocal(
          [&seat](const std::string& frame) {
            for (size_t at = frame.find("\"p\":[3,"); at != std::string::npos; at = frame.find("\"p\":[3,", at + 1)) {
              seat.count = std::max(seat.count.load(), std::atoi(frame.c_str() + at + 7) + 1);
            }
          },
          [](int) {});
      seat.link->Send(rooms.JoinByIdFrame(room, side == 0 ? "Player1" : "Player2"));
      seat.link->Send(Frame("PvPCommand", Dict{{"Action", "Ready"}}));
    }
  }
  if (!relayed(2) || script.moves.Empty()) state.SkipWithError("the matches did not start");
  List<std::string> frames;
  for (int move = 0; move < script.moves.Count(); ++move) frames.Add(ActionFrame(*script.moves[move], move + 2));
  for (auto _ : state) {
    const double before = rooms.CpuSeconds();
    for (int move = 0; move < script.moves.Count() && !script.moves.Empty(); ++move) {
      const int side = script.moves[move]->UserId == "Player1" ? 0 : 1;
      for (auto& both : seats) both[side].link->Send(frames[move]);
      if (!relayed(move + 3)) state.SkipWithError("a move was not relayed");
    }
    state.counters["per_move"] = (rooms.CpuSeconds() - before) * 1e6 / matches / script.moves.Count();
  }
  state.counters["moves"] = script.moves.Count();
  for (auto& both : seats) {
    for (Seat& seat : both) seat.link->Close();
  }
}
BENCHMARK(RoomMoves)->ArgName("matches")->Arg(400)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same load, each room keeping its match for a restart in the rooms' own file on the disk, as the live server's do.
void KeptLiveMatchRelay(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vorendal-bench-kept-matches";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string store = (folder / "rooms.sqlite").string();  // the rooms' own file, apart from the backend's
  {
    const auto matches = std::make_shared<KeptMatches>(store);
    RelayLoad(
        state,
        {.keep = [matches](const std::string& roomId, const std::string& record, const std::string& seeds,
                           std::function<void()> written) { matches->Keep(roomId, record, seeds, std::move(written)); },
         .conclude = [matches](const std::string& roomId, const std::string& verdict,
                               std::function<void()> written) { matches->Conclude(roomId, verdict, written); },
         .recorded = [matches](const std::string& roomId) { matches->Recorded(roomId); }});
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(KeptLiveMatchRelay)->ArgName("matches")->Arg(200)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Live moves in the rooms of a real server process while its backend is flooded with master-data calls: sixteen
// callers ask again and again, and 400 ask once and never read. Two players of the server play ranked matches move by
// move, honestly, from the seeds their room shows; from a move's send to its arrival at the other seat, the same moves
// without the flood beside it.
void LiveMovesInAMasterDataFlood(benchmark::State& state) {
  MasterSource::Load().InstallInto(MasterTable::Instance());
  const ScopeExit reset([] { MasterTable::Instance().Reset(); });
  File::TemporaryFolder folder;
  LocalServer server(LocalServer::Options{.dataFolder = folder.Path()});
  const int port = server.Port();
  const RoomKit::Player ann = RoomKit::SignUp(port, "bench-ann");
  const RoomKit::Player bob = RoomKit::SignUp(port, "bench-bob");
  std::vector<double> quiet, flooded;
  for (auto _ : state) {
    quiet = RoomKit::RelayTimes(port, ann, bob, 60);
    RoomKit::MasterDataFlood flood(port, 16, 400);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    flooded = RoomKit::RelayTimes(port, ann, bob, 200);
    state.counters["flood_answered"] = flood.Answered();
  }
  state.counters["quiet_p50_ms"] = RoomKit::Percentile(quiet, 0.5);
  state.counters["quiet_p99_ms"] = RoomKit::Percentile(quiet, 0.99);
  state.counters["flood_p50_ms"] = RoomKit::Percentile(flooded, 0.5);
  state.counters["flood_p99_ms"] = RoomKit::Percentile(flooded, 0.99);
  state.counters["flood_max_ms"] = flooded.empty() ? 0 : flooded.back();
  state.counters["moves"] = static_cast<double>(flooded.size());
}
BENCHMARK(LiveMovesInAMasterDataFlood)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
