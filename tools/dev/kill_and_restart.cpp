// Kills the game and the server at random points of a scripted stretch of play and checks what the store kept; or
// kills the server in live matches and checks what the rooms kept.
#include <iostream>
#include <map>
#include <thread>

#include "battle/model/user_action.h"
#include "core/backend_protocol.h"
#include "data/client/local_server.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_outpost.h"
#include "data/master/master_source.h"
#include "data/master/master_table.h"
#include "dev/commands.h"
#include "dev/room_kit.h"
#include "dev/soak/dice.h"
#include "platform/net/http_client.h"
#include "platform/scene/engine.h"
#include "server/store/database.h"

namespace {

// The fields that the script's calls pay with or pay out, which must move by exactly one call's worth.
const List<std::string> kPurses = {"Gold",    "Cash",     "Stamina",  "SoulStone", "Mileage",         "SkipTicket",
                                   "FireGem", "WaterGem", "EarthGem", "SuperGem",  "DiaSummonTicket", "LegendTicket"};
constexpr int kPlenty = 5'000'000;
constexpr int kStamina = 9'999;  // above the most that stamina grows to, so that it stands still
constexpr double kSlowestCallSeconds = 30;

struct Answer {
  bool answered = false;  // false when the answer was lost, by a kill or on the way
  int status = 0;
  std::string error;
  Value result;
};

// One call of the script, as the game sends it: sent again with the same parameters and call id, it is the game's
// retry.
struct Step {
  std::string kind;  // "purchase", "draw", "claim" or "match"
  std::string function;
  Dict params;
  List<std::string> purses = kPurses;  // that it must move by one call's worth
  // A summon's worth is not the same each time: tickets held before it pay part of its price, and the heroes it
  // brings may earn a bonus. It is worked out for each call from what the player held and what the draw gave.
  Ref<CardGachaShop> summon;
  std::string callId;  // the press's, which every try of it sends
};

constexpr int kMostTicketsHeld = 12;  // more than pay a whole summon of ten

class KillTest {
 public:
  KillTest(uint64_t seed) : dice_(seed * 0x9E3779B97F4A7C15ull + 7) {
    MasterSource::Load().InstallInto(MasterTable::Instance());
    StartServer();
    username_ = Format("kill-test-{0}", seed);
    password_ = "the player's own secret";
    const Answer signUp = Post("signup", {{"username", username_}, {"password", password_}}, false);
    if (!signUp.answered || !signUp.error.empty()) throw Error("the sign-up failed: " + signUp.error);
    const Answer made = Call("CreateUser", {});
    if (!made.answered || !made.error.empty()) throw Error("the player could not be made: " + made.error);
    playerId_ = Stored()["objectId"].ToString();
    Seed();
  }

  ~KillTest() {
    if (server_) server_->Kill();
    MasterTable::Instance().Reset();
  }

  int Run(int kills) {
    const List<Step> script = Script();
    // Each kind is played once untouched first, which gives the worth of one call.
    for (const Step& step : script) {
      if (worth_.Contains(step.kind)) continue;
      NewDay(step);
      const Dict before = Stored();
      const Step fresh = Fresh(step);
      const Answer answer = Call(fresh.function, fresh.params, 0, fresh.callId);
      if (!answer.answered || !answer.error.empty()) {
        failures_.Add(Format("the untouched {0} ({1}) failed: {2}", step.kind, step.function, answer.error));
        continue;
      }
      worth_.Set(step.kind, Moved(step, before, Stored()));
    }
    int step = 0;
    while (serverKills_ + gameKills_ < kills && failures_.Count() < 10)
      PlayKilled(Fresh(script[step++ % script.Count()]));
    for (const auto& [kind, worth] : worth_) std::cout << Format("one {0} moves {1}\n", kind, ToJson(worth));
    std::cout << Format(
        "kills {0}: server {1}, game {2}; answers lost {3}, of calls that the store kept {4}; retries {5}; "
        "calls {6}; failures {7}\n",
        serverKills_ + gameKills_, serverKills_, gameKills_, lost_, keptUnanswered_, repeats_, calls_,
        failures_.Count());
    for (const std::string& failure : failures_) std::cout << "failure: " << failure << "\n";
    return failures_.Empty() ? 0 : 1;
  }

 private:
  // What the script does, in turn: buy in the shop, summon ten heroes, take the day's gifts, and play an outpost
  // battle through its start and its end.
  List<Step> Script() const {
    const MasterTable& tables = MasterTable::Instance();
    List<Step> script;
    // A package of the day or the week that gold or diamonds buy; its limit renews with the seeded new day.
    const auto onSale = [](const Ref<MasterIAP_Package>& row) {
      const Value type = row->BuyWithCurrencyInfo.GetOr("CurrencyType");
      return row->Enabled && row->MarketItemID.empty() && row->PrevItem < 0 &&
             (type == Value("Gold") || type == Value("Cash"));
    };
    List<Ref<MasterIAP_Package>> packages;
    for (const auto& row : tables.DailyShop) packages.Add(row);
    for (const auto& row : tables.WeeklyShop) packages.Add(row);
    if (const Ref<MasterIAP_Package> package = packages.Find(onSale)) {
      script.Add(
          {"purchase", "BuyShopItemWithCurrency", {{"ShopName", package->GetShopName()}, {"ShopItemID", package->ID}}});
    }
    const auto summon = tables.CardGachaShop.Find([](const auto& row) {
      return row->Enabled && row->CurrencyType10 == "Cash" && row->ChanceType != "Myth" && row->CurrencyAmount10 > 0;
    });
    if (summon) {
      script.Add({"draw", "BuyGacha", {{"GachaShopID", summon->ID}, {"GachaType", "Multi"}}, kPurses, summon});
    }
    const auto gift = tables.DailyShop.Find([](const auto& row) {
      return row->Enabled && !row->MarketItemID.empty() && row->MarketPriceWon == 0 &&
             row->BuyWithCurrencyInfo.Count() == 0;
    });
    if (gift) script.Add({"claim", "ReqFreeDailyShopItem", {{"ShopItemID", gift->ID}}});
    const auto dungeon = tables.MasterOutpostDungeon.Find([](const auto& row) { return row && row->Enabled; });
    if (dungeon) {
      script.Add(
          {"match",
           "OutpostStart",
           {{"DungeonID", dungeon->ID}, {"BattleSettingIndex", 0}, {"HardLevel", 0}, {"StaminaBooster", false}}});
      script.Add({"match end",
                  "OutpostEnd",
                  {{"Win", false}, {"Quit", false}, {"ClearedStage", 0}, {"CurrentStage", 0}, {"UserActions", "[]"}}});
    }
    if (script.Count() < 5)
      throw Error(Format("the master data offers only {0} of the script's calls", script.Count()));
    return script;
  }

  // The same call as the game would make it anew, a new press with a call id of its own.
  Step Fresh(Step step) {
    step.callId = Format("press-{0}", ++names_);
    return step;
  }

  // One call with a kill at a random point of it, the restart, the game's retry of a lost answer, and the checks.
  void PlayKilled(const Step& step) {
    NewDay(step);
    const Dict before = Stored();
    const bool killServer = dice_.Percent(60);
    const Answer answer = Call(step.function, step.params, killServer ? 1 : 2, step.callId);
    Dict after = Stored();
    RequireSound(step, before, after, answer);
    if (!answer.answered && !Moved(step, before, after).Empty()) ++keptUnanswered_;
    // The game that lost an answer tries again with the same call, as its retry box does; a killed game has
    // forgotten it.
    if (killServer && !answer.answered) {
      ++repeats_;
      const Answer again = Call(step.function, step.params, 0, step.callId);
      if (!again.answered) return failures_.Add(Format("{0}: the retry after a restart got no answer", step.function));
      after = Stored();
      RequireSound(step, before, after, again);
    }
    const Dict moved = Moved(step, before, after);
    if (step.summon) return RequireDrawnOnce(step, before, moved, answer);
    const Value* worth = worth_.Find(step.kind);
    const bool once = worth && moved == worth->AsMap();
    const bool never = moved.Empty();
    if (!once && !never) {
      failures_.Add(Format("{0} at kill {1} moved {2}, where one call moves {3}", step.function,
                           serverKills_ + gameKills_, ToJson(Value(moved)), worth ? ToJson(*worth) : "nothing"));
    } else if (never && answer.answered && answer.error.empty() && worth && !worth->AsMap().Empty()) {
      failures_.Add(
          Format("{0} at kill {1} was answered, and the restart lost it", step.function, serverKills_ + gameKills_));
    }
  }

  // A summon that the store kept, as the answer kept for its press says, moved the purses by its price and its bonus;
  // one that it did not keep moved nothing.
  void RequireDrawnOnce(const Step& step, const Dict& before, const Dict& moved, const Answer& answer) {
    const int kill = serverKills_ + gameKills_;
    const std::optional<Value> kept = KeptResult(step);
    if (!kept) {
      if (!moved.Empty())
        failures_.Add(Format("{0} at kill {1} moved {2}, and the store kept no such draw", step.function, kill,
                             ToJson(Value(moved))));
      else if (answer.answered && answer.error.empty())
        failures_.Add(Format("{0} at kill {1} was answered, and the restart lost it", step.function, kill));
      return;
    }
    const Dict worth = DrawWorth(step, before, kept->Get("Rewards"));
    if (!SameAmounts(moved, worth))
      failures_.Add(Format("{0} at kill {1} moved {2}, where one draw with what was held and what it gave moves {3}",
                           step.function, kill, ToJson(Value(moved)), ToJson(Value(worth))));
  }

  // Whether two purse movements name the same purses with the same amounts, in whatever order.
  static bool SameAmounts(const Dict& one, const Dict& other) {
    if (one.Count() != other.Count()) return false;
    for (const auto& [purse, amount] : one)
      if (!other.Contains(purse) || other[purse].To<int64_t>() != amount.To<int64_t>()) return false;
    return true;
  }

  // One summon's worth: the tickets held before it pay what they can of its price, its currency the rest, and
  // what it gave (a bonus for heroes drawn more than once) comes back.
  static Dict DrawWorth(const Step& step, const Dict& before, const Value& rewards) {
    const CardGachaShop& shop = *step.summon;
    std::map<std::string, int64_t> by;
    int64_t amount = shop.CurrencyAmount10;
    if (!shop.ReplaceableCurrency.empty() && shop.ReplaceableCurrency != "None" && shop.ReplaceAmount > 0) {
      const int64_t tickets =
          std::min(before.GetOr(shop.ReplaceableCurrency).To<int64_t>(), amount / shop.ReplaceAmount);
      if (tickets > 0) {
        by[shop.ReplaceableCurrency] -= tickets;
        amount -= tickets * shop.ReplaceAmount;
      }
    }
    if (amount > 0) by[shop.CurrencyType10] -= amount;
    if (rewards.IsList()) {
      for (const Value& entry : rewards.AsList()) {
        if (!entry.IsMap()) continue;
        for (const auto& [purse, value] : entry.AsMap())
          if (step.purses.Contains(purse) && value.IsNumber()) by[purse] += value.To<int64_t>();
      }
    }
    Dict worth;
    for (const auto& [purse, amountBy] : by)
      if (amountBy != 0) worth.Set(purse, amountBy);
    return worth;
  }

  // The store reads whole after every kill, and a call that was answered is in it.
  void RequireSound(const Step& step, const Dict& before, const Dict& after, const Answer& answer) {
    Database store(StorePath());
    const List<Dict> check = store.Query("PRAGMA integrity_check");
    if (check.Count() != 1 || check[0].GetOr("integrity_check").ToString() != "ok")
      failures_.Add(
          Format("{0} at kill {1}: the store fails its integrity check", step.function, serverKills_ + gameKills_));
    if (!store.Query("PRAGMA foreign_key_check").Empty())
      failures_.Add(Format("{0} at kill {1}: the store holds rows whose owners are gone", step.function,
                           serverKills_ + gameKills_));
    const bool answeredWell = answer.answered && answer.error.empty();
    if (answeredWell && step.kind != "claim" && worth_.Contains(step.kind) && Moved(step, before, after).Empty() &&
        !worth_[step.kind].AsMap().Empty()) {
      failures_.Add(
          Format("{0} at kill {1} was answered, and the restart lost it", step.function, serverKills_ + gameKills_));
    }
  }

  // How far each purse moved, by name, leaving out those that stood still.
  static Dict Moved(const Step& step, const Dict& before, const Dict& after) {
    Dict moved;
    for (const std::string& purse : step.purses) {
      const int64_t by = after.GetOr(purse).To<int64_t>() - before.GetOr(purse).To<int64_t>();
      if (by != 0) moved.Set(purse, by);
    }
    return moved;
  }

  std::string StorePath() const { return folder_.Path() + "/vorendal.sqlite"; }

  // The player's record as the store holds it.
  Dict Stored() const {
    Database store(StorePath());
    const List<Dict> rows = playerId_.empty() ? store.Query("SELECT profile FROM players")
                                              : store.Query("SELECT profile FROM players WHERE id = ?", playerId_);
    if (rows.Count() != 1) throw Error(Format("the store holds {0} records of the player", rows.Count()));
    return ParseJson(rows[0]["profile"].AsText()).AsMap();
  }

  // The result that the server kept for the step's press, with what the press changed; none if it kept none.
  std::optional<Value> KeptResult(const Step& step) const {
    Database store(StorePath());
    const std::optional<Dict> row = store.QueryOne("SELECT answer FROM kept_answers WHERE function = ? AND call_id = ?",
                                                   step.function, step.callId);
    if (!row) return std::nullopt;
    return BackendProtocol::Read((*row)["answer"].AsText()).Get("result");
  }

  // The shop's limits and the day's gift renew with the day, which the server's test seeding turns before each
  // purchase and claim: each of them is then bought and paid for in earnest. Before a summon the player holds a
  // handful of its tickets, from none to more than pay for all of it.
  void NewDay(const Step& step) {
    const bool tickets =
        step.summon && !step.summon->ReplaceableCurrency.empty() && step.summon->ReplaceableCurrency != "None";
    if (step.kind != "purchase" && step.kind != "claim" && !tickets) return;
    Dict profile = Stored();
    if (step.kind == "purchase" || step.kind == "claim") {
      profile.Set("DailyShopHistory", List<Value>());
      profile.Set("WeeklyShopHistory", List<Value>());
    }
    if (tickets) profile.Set(step.summon->ReplaceableCurrency, dice_.Between(0, kMostTicketsHeld));
    Database store(StorePath());
    store.Run("UPDATE players SET profile = ? WHERE id = ?", ToJson(Value(profile)), playerId_);
  }

  // Full purses and stamina, as the server's test seeding gives them, so that no call of the script runs short.
  void Seed() {
    Dict profile = Stored();
    profile.Set("Gold", kPlenty);
    profile.Set("Cash", kPlenty);
    profile.Set("Stamina", kStamina);
    Database store(StorePath());
    store.Run("UPDATE players SET profile = ? WHERE id = ?", ToJson(Value(profile)), playerId_);
  }

  void StartServer() {
    const int port = server_ ? server_->Port() : 0;
    if (server_) server_->Kill();
    server_.reset();
    server_.emplace(LocalServer::Options{.dataFolder = folder_.Path(), .port = port});
  }

  Answer Call(const std::string& function, const Dict& params, int kill = 0, const std::string& callId = {}) {
    ++calls_;
    return Post("functions/" + function, params, true, kill, callId);
  }

  // kill: 0 for none, 1 to kill the server at a random moment after the call went, 2 to kill the game then: its
  // call is dropped and it logs in again.
  Answer Post(const std::string& route, const Dict& body, bool session, int kill = 0, const std::string& callId = {}) {
    HttpRequest request{.url = server_->Address() + "/" + std::string(BackendProtocol::kBackendMount) + "/" + route,
                        .body = BackendProtocol::Write(Value(body)),
                        .timeoutSeconds = static_cast<float>(kSlowestCallSeconds)};
    request.headers.Set(BackendProtocol::kApplicationIdHeader, std::string(BackendProtocol::kApplicationIds.back()));
    request.headers.Set(BackendProtocol::kRoadHeader, "Queue");
    if (session) request.headers.Set(BackendProtocol::kSessionHeader, token_);
    if (!callId.empty()) request.headers.Set(BackendProtocol::kCallIdHeader, callId);
    const Ref<HttpCall> call = Http::Send(request);
    const auto startedAt = std::chrono::steady_clock::now();
    const auto killAt = startedAt + std::chrono::microseconds(dice_.Between(0, 6000));
    bool killed = false;
    while (!call->IsDone()) {
      if (kill && !killed && std::chrono::steady_clock::now() >= killAt) {
        killed = true;
        if (kill == 1) {
          ++serverKills_;
          StartServer();
        } else {
          ++gameKills_;
          call->Cancel();
          LogInAgain();
        }
        if (kill == 2 || !call->IsDone()) break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      engine_.Step(0);
    }
    if (killed && kill == 1) {
      // The answer of a call that the kill cut off never comes.
      if (!call->IsDone()) call->Cancel();
    }
    if (!call->IsDone() || (killed && kill == 2)) {
      ++lost_;
      return {};
    }
    const HttpResponse& response = call->Response();
    if (response.outcome == HttpOutcome::ConnectionError) {
      ++lost_;
      return {};
    }
    Answer answer{.answered = true, .status = response.status};
    const Value envelope = BackendProtocol::Read(response.body);
    answer.error = envelope.Get("error").ToString();
    // As the game does: one of too many of the session's calls is sent again after a pause, and nothing was done.
    if (answer.status == BackendProtocol::kBusyStatus && answer.error == BackendProtocol::kServerBusy) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return Post(route, body, session, kill, callId);
    }
    answer.result = envelope.Get("result");
    // A refusal of a call is its "ErrNo"; 0 is none.
    const std::string refusal = answer.result.IsMap() ? answer.result.Get("ErrNo").ToString() : "";
    if (answer.error.empty() && !refusal.empty() && refusal != "0") answer.error = refusal;
    if (envelope.Get("sessionToken").IsText()) token_ = envelope["sessionToken"].AsText();
    return answer;
  }

  // A game started again after a kill logs in, as its saved login lets it.
  void LogInAgain() {
    const Answer login = Post("login", {{"username", username_}, {"password", password_}}, false);
    if (!login.answered || !login.error.empty()) failures_.Add("the login after a kill failed: " + login.error);
    const Answer boot = Call("GameBoot", {});
    if (!boot.answered) failures_.Add("the start after a kill got no answer");
  }

  File::TemporaryFolder folder_;
  Engine engine_;
  Soak::Dice dice_;
  std::optional<LocalServer> server_;
  std::string username_, password_, token_, playerId_;
  Map<std::string, Value> worth_;  // of one call of each kind: how far it moves each purse
  List<std::string> failures_;
  int names_ = 0;
  int serverKills_ = 0, gameKills_ = 0;
  int lost_ = 0, keptUnanswered_ = 0, repeats_ = 0, calls_ = 0;
};

// Kills the server at random moments of live matches and of their ends: while a move is on its way, right after one
// was relayed, as a player leaves and the room writes the verdict. After each restart both games take their seats back
// where they had one; the room made again must hold every move that either game was shown, in the same order, and
// every match must count once for its winner, no more and no less.
class LiveKillTest {
 public:
  explicit LiveKillTest(uint64_t seed) : dice_(seed * 0x9E3779B97F4A7C15ull + 11) {
    MasterSource::Load().InstallInto(MasterTable::Instance());
    server_.emplace(LocalServer::Options{.dataFolder = folder_.Path()});
    port_ = server_->Port();
    ann_ = RoomKit::SignUp(port_, Format("kill-live-ann-{0}", seed));
    bob_ = RoomKit::SignUp(port_, Format("kill-live-bob-{0}", seed));
  }
  ~LiveKillTest() {
    if (server_) server_->Kill();
    MasterTable::Instance().Reset();
  }

  int Run(int kills) {
    for (int kill = 0; kill < kills && failures_.Count() < 10; ++kill) {
      try {
        Round(kill);
      } catch (const std::exception& error) {
        failures_.Add(Format("kill {0}: {1}", kill, error.what()));
      }
    }
    std::cout << Format(
        "kills {0}: {1} while moves were played, {2} as a match ended; moves shown before the kills {3}, of them "
        "lost {4}; matches decided {5}, verdicts written {6}; matches made again {7}, of them {8} that lacked moves "
        "shown and took them back from the games; failures {9}\n",
        moveKills_ + endKills_, moveKills_, endKills_, shownMoves_, lostMoves_, decided_, WinsNow() - winsAtStart_,
        restored_, tailsTakenBack_, failures_.Count());
    for (const std::string& failure : failures_) std::cout << "failure: " << failure << "\n";
    return failures_.Empty() ? 0 : 1;
  }

 private:
  // Both players' wins, as the store counts them; a call that is not answered is asked again.
  std::pair<int, int> Wins() {
    const auto of = [&](const RoomKit::Player& player) {
      int wins = RoomKit::PvPWinsOf(port_, player);
      for (int tries = 0; tries < 20 && wins < 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        wins = RoomKit::PvPWinsOf(port_, player);
      }
      if (wins < 0) throw Error(player.name + "'s wins could not be read");
      return wins;
    };
    return {of(ann_), of(bob_)};
  }
  int WinsNow() {
    const auto [ann, bob] = Wins();
    return ann + bob;
  }

  // One match: some honest moves, then a kill while a move is on its way or as a player leaves.
  void Round(int kill) {
    if (kill == 0) winsAtStart_ = WinsNow();
    const auto [annBefore, bobBefore] = Wins();
    const int winsBefore = annBefore + bobBefore;
    for (RoomKit::Player* player : {&ann_, &bob_}) RoomKit::NewTicket(port_, *player);
    RoomKit::LiveMatch match = RoomKit::StartLiveMatch(ann_, bob_);
    RoomKit::Mirror mirror(match.one->state.AsList()[RoomKit::kSeeds].ToString());
    if (!mirror.CatchUp(match.one->state.AsList()[RoomKit::kActions])) throw Error("the room's start does not play");
    RoomKit::RoomSocket* sides[2] = {match.one.get(), match.two.get()};
    const RoomKit::Player* players[2] = {&ann_, &bob_};
    const auto count = [](RoomKit::RoomSocket* side) {
      return side->state.AsList()[RoomKit::kActions].AsList().Count();
    };
    const int moves = dice_.Between(0, 15);
    const bool atTheEnd = dice_.Percent(40);
    std::string leaver;
    bool overByMoves = false;
    for (int m = 0; m <= moves && !mirror.Over(); ++m) {
      for (int s = 0; s < 2; ++s) {
        const int index = mirror.played;
        const Ref<UserAction> move = mirror.MoveOf(players[s]->id);
        if (!move) continue;
        sides[s]->SendMessage("UserActions", List<Value>{RoomKit::AsSent(*move, index)});
        if (m == moves && !atTheEnd) break;  // the last move is on its way when the kill comes
        for (RoomKit::RoomSocket* side : sides) side->Until([&](const Value&) { return count(side) > index; }, 10);
        break;
      }
    }
    if (mirror.Over()) {
      overByMoves = true;
    } else if (atTheEnd) {
      const int s = dice_.Between(0, 1);
      leaver = players[s]->id;
      sides[s]->Send(Value(Dict{{"leave", true}}));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(dice_.Between(0, atTheEnd ? 20'000 : 3'000)));
    server_->Kill();
    ++(atTheEnd || overByMoves ? endKills_ : moveKills_);
    // What each game was shown: all that reached its socket before the kill.
    int shown = 0;
    Value shownList;
    bool resultShown = false;
    for (RoomKit::RoomSocket* side : sides) {
      while (side->Next(0.2)) {
      }
      if (count(side) > shown) {
        shown = count(side);
        shownList = side->state.AsList()[RoomKit::kActions];
      }
      resultShown = resultShown || RoomKit::ResultOf(side->state).has_value();
    }
    shownMoves_ += std::max(0, shown - 2);
    match.one.reset();
    match.two.reset();
    server_.reset();
    // What the rooms' file holds of the match as the kill left it.
    std::string onDisk;
    {
      Database rooms(folder_.Path() + "/rooms.sqlite");
      const bool kept = rooms.QueryOne("SELECT 1 FROM live_matches WHERE room_id = ?", match.roomId).has_value();
      const bool verdict = rooms.QueryOne("SELECT 1 FROM match_verdicts WHERE room_id = ?", match.roomId).has_value();
      onDisk = Format("after the kill the rooms' file held {0}", kept      ? "the match"
                                                                 : verdict ? "its verdict"
                                                                           : "neither");
    }
    server_.emplace(LocalServer::Options{.dataFolder = folder_.Path(), .port = port_});

    std::string annSaw, bobSaw;
    auto annBack = RoomKit::TakeSeatBack(port_, ann_, annSaw);
    auto bobBack = RoomKit::TakeSeatBack(port_, bob_, bobSaw);
    std::string winner = overByMoves ? mirror.Winner() : leaver.empty() ? "" : leaver == ann_.id ? bob_.id : ann_.id;
    if (annBack || bobBack) {
      ++restored_;
      if (!annBack || !bobBack) throw Error(Format("one seat only came back: Ann {0}; Bob {1}", annSaw, bobSaw));
      RoomKit::RoomSocket* back = annBack.get();
      // A move relayed just before the kill and not yet written comes back from the game that made it, which sends
      // it again as it sends any move.
      const int madeAgain = back->state.AsList()[RoomKit::kActions].AsList().Count();
      if (madeAgain < shown) {
        ++tailsTakenBack_;
        RoomKit::TakeBackShownTail(*annBack, ann_.id, *bobBack, bob_.id, shownList);
      }
      const Value restored = back->state.AsList()[RoomKit::kActions];
      const int kept = restored.AsList().Count();
      for (int i = 0; i < std::min(kept, shown); ++i) {
        if (ToJson(restored.AsList()[i]) != ToJson(shownList.AsList()[i]))
          failures_.Add(Format("kill {0}: action {1} made again is not the one shown", kill, i));
      }
      if (kept < shown) {
        lostMoves_ += shown - kept;
        failures_.Add(Format("kill {0}: {1} actions were shown, the match made again holds {2}", kill, shown, kept));
      }
      if (resultShown) failures_.Add(Format("kill {0}: a verdict was shown, and the match was made again", kill));
      // The match goes on from there; its end, as before the kill where it had one, decides it.
      const bool annLeaves = leaver.empty() ? dice_.Percent(50) : leaver == ann_.id;
      if (winner.empty() || !overByMoves) winner = annLeaves ? bob_.id : ann_.id;
      if (!RoomKit::ResultOf(back->state)) (annLeaves ? annBack : bobBack)->Send(Value(Dict{{"leave", true}}));
      RoomKit::RoomSocket* stays = annLeaves ? bobBack.get() : annBack.get();
      stays->Until([&](const Value&) { return RoomKit::ResultOf(stays->state).has_value(); }, 10);
      const auto result = RoomKit::ResultOf(stays->state);
      if (!result) throw Error("the match made again ended without a verdict");
      winner = result->Get("Winner").ToString();
    } else if (winner.empty()) {
      failures_.Add(Format("kill {0}: no seat came back and no verdict was due: {1}; {2}", kill, annSaw, bobSaw));
    }
    ++decided_;
    // The verdict counts once, also when the restart wrote it.
    int wins = WinsNow();
    for (int wait = 0; wait < 50 && wins < winsBefore + 1; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      wins = WinsNow();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto [annAfter, bobAfter] = Wins();
    if (annAfter + bobAfter != winsBefore + 1) {
      // A match that is neither made again nor decided took the moves it showed with it.
      if (!annBack && !bobBack && annAfter + bobAfter == winsBefore) lostMoves_ += std::max(0, shown - 2);
      failures_.Add(Format(
          "kill {0}: the match moved the wins by {1} (winner {2}; Ann {3} -> {4}, Bob {5} -> {6}; {7}, {8} moves, "
          "made again: {9}, a verdict shown before the kill: {10}; {11}; room {12})",
          kill, annAfter + bobAfter - winsBefore,
          winner == ann_.id ? "Ann"
          : winner.empty()  ? "nobody"
                            : "Bob",
          annBefore, annAfter, bobBefore, bobAfter,
          atTheEnd      ? "killed as it ended"
          : overByMoves ? "over by its moves"
                        : "killed in a move",
          moves, annBack || bobBack ? "yes" : "no", resultShown ? "yes" : "no", onDisk, match.roomId));
    }
  }

  File::TemporaryFolder folder_;
  Soak::Dice dice_;
  std::optional<LocalServer> server_;
  int port_ = 0;
  RoomKit::Player ann_, bob_;
  List<std::string> failures_;
  int moveKills_ = 0, endKills_ = 0, shownMoves_ = 0, lostMoves_ = 0, decided_ = 0, restored_ = 0, winsAtStart_ = 0;
  int tailsTakenBack_ = 0;  // matches made again without moves that a game was shown
};
}  // namespace

int RunKillTest(int kills, uint64_t seed) {
  try {
    KillTest test(seed);
    return test.Run(kills);
  } catch (const std::exception& error) {
    std::cout << "the kill test could not go on: " << error.what() << "\n";
    return 1;
  }
}

int RunLiveKillTest(int kills, uint64_t seed) {
  try {
    std::cout.setf(std::ios::unitbuf);
    LiveKillTest test(seed);
    return test.Run(kills);
  } catch (const std::exception& error) {
    std::cout << "the kill test could not go on: " << error.what() << "\n";
    return 1;
  }
}
