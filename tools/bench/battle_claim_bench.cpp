#include <benchmark/benchmark.h>

#include <ctime>

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "bench/veteran.h"
#include "server/calls/battle_road.h"
#include "server/service_fixture.h"

namespace {

constexpr int kAttacks = 12;

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The battle road of a mode on a service spoken to without a socket, so that all of the server's work runs on this
// thread and its processor time can be read.
class ClaimingService : public ServiceTest {
 public:
  void MakeVeteran(int cards) {
    RunAsFunction([cards](CloudCall& call) { ::MakeVeteran(*call.user(), cards); });
  }

  // The server's processor seconds for the start and for the end of one battle, played between them as the game would.
  std::pair<double, double> Claim() {
    const auto start = [](CloudCall& call) {
      BattlePlan plan{.mod = "Outpost", .modID = 0};
      plan.SetStages({{0, 0, 0}}, 40, 0.01);
      StartBattle(call, plan);
    };
    const double startBegins = ThreadSeconds();
    const Answer started = RunAsFunction(start);
    const double startSeconds = ThreadSeconds() - startBegins;
    if (started.status != 200) throw Error("the start failed: " + started.error);

    const Ref<GameMaster> game = MakeStandardEngine(started.result["BattleSeed"].AsMap());
    game->Action(New<UserAction>("GameStart"));
    for (int attack = 0; attack < kAttacks && !game->battleStatus->IsOver; ++attack) {
      game->Action(New<UserAction>("Attack", attack % FIELD_SIZE));
    }
    const Dict params{{"Win", false}, {"UserActions", ToJson(game->battleStatus->userActions)}};
    const double endBegins = ThreadSeconds();
    const Answer ended =
        RunAsFunction([](CloudCall& call) { FinishBattle(call, "Outpost"); }, CallRoad::Blocking, params);
    const double endSeconds = ThreadSeconds() - endBegins;
    if (ended.status != 200 || !ended.error.empty()) throw Error("the end failed: " + ended.error);
    return {startSeconds, endSeconds};
  }

 private:
  void TestBody() override {}
};

// The server's processor time for a battle's start and end, by the median, for a new player (the 27 cards that every
// player starts with) and for collections of so many cards. A claim should cost a veteran of 2,000 cards at most half
// as much again as a new player, and one of 4,000 at most twice as much.
void BattleClaim(benchmark::State& state) {
  ClaimingService service;
  if (state.range(0)) service.MakeVeteran(static_cast<int>(state.range(0)));
  List<double> starts, ends, claims;
  for (auto _ : state) {
    const auto [start, end] = service.Claim();
    starts.Add(start * 1000);
    ends.Add(end * 1000);
    claims.Add((start + end) * 1000);
    state.SetIterationTime(start + end);
  }
  for (List<double>* figures : {&starts, &ends, &claims}) figures->Sort();
  const int middle = claims.Count() / 2;
  state.counters["start_ms"] = starts[middle];
  state.counters["end_ms"] = ends[middle];
  state.counters["claim_ms"] = claims[middle];
  // The end is the battle's check: its log replayed on the server's engine before anything is paid. A claim is the
  // whole of a battle on the server, start and end, and one core answers this many a second.
  state.counters["checks_per_s"] = 1000 / ends[middle];
  state.counters["claims_per_s"] = 1000 / claims[middle];
}
BENCHMARK(BattleClaim)
    ->ArgName("cards")
    ->Arg(0)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
