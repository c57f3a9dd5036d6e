#include <benchmark/benchmark.h>

#include "battle/model/card_info.h"
#include "bench/veteran.h"
#include "data/client/connected_game.h"
#include "data/player/user_info.h"
#include "server/players/player_store.h"
#include "server/store/database.h"

namespace {

// Gives the player 2,000 cards, 1,000 runes and 500 pieces of equipment, straight in the server's store.
void MakeVeteran(ConnectedGame& game) {
  Database store(game.ServerFolder() + "/vorendal.sqlite");
  Database::Transaction transaction(store);
  const auto player = New<StoredPlayer>(store, game.host.user->objectId);
  ::MakeVeteran(*player->user);
  player->Save(store);
  transaction.Commit();
}

// From the text of the reply to a filled player. The goal is 50 ms.
void ApplyVeteranBootReply(benchmark::State& state) {
  ConnectedGame game;
  game.Enter();
  MakeVeteran(game);
  const std::string reply = BackendProtocol::Write(game.Boot());
  for (auto _ : state) {
    const auto user = New<UserInfo>();
    user->Apply(BackendProtocol::Read(reply).AsMap());
    benchmark::DoNotOptimize(user->allCards.Count());
  }
}
BENCHMARK(ApplyVeteranBootReply)->Unit(benchmark::kMillisecond);

// From queueing to the callback, through HTTP and a commit, for a new player and a veteran. The goal is a median of 10
// ms.
void StateChangingCall(benchmark::State& state) {
  ConnectedGame game;
  game.Enter();
  if (state.range(0)) MakeVeteran(game);
  game.Enter();
  List<double> milliseconds;
  for (auto _ : state) {
    const double start = Clock::MonotonicSeconds();
    std::optional<CloudResult> result;
    game.host.user->CallCloudFunction("SetRepresentCard", {{"CardID", (milliseconds.Count() + 1) % DECK_SLOT_COUNT}},
                                      [&](const CloudResult& received) { result = received; });
    game.WaitFor([&] { return result.has_value(); });
    if (!result->Succeeded()) state.SkipWithError("the call failed");
    milliseconds.Add((Clock::MonotonicSeconds() - start) * 1000);
  }
  milliseconds.Sort();
  state.counters["median_ms"] = milliseconds[milliseconds.Count() / 2];
}
BENCHMARK(StateChangingCall)->ArgName("veteran")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
