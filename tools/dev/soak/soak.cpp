#include "dev/soak/soak.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/endless_rule_error.h"
#include "core/json_binding.h"
#include "dev/soak/bot.h"

namespace Soak {
namespace {

constexpr int kBattlesInWorld = 8;
constexpr int kMostMoves = 70;
constexpr int kMostCards = 120;  // skills that make cards with such skills double the deck every few turns

struct Mismatch : Error {
  using Error::Error;
};

struct Outcome {
  int actions = 0;
  uint64_t digest = 0;
  bool ranAway = false;
  int serverChecked = 0;  // 1 for an honest log that the server's check took, 2 for a forged one that it refused
};

// One battle, played by the bot and then replayed from its log. Throws at the first thing that is wrong.
class Battle {
 public:
  Battle(uint64_t seed, Coverage& coverage)
      : scenario_(Run::WorldOf(seed), Run::ModeOf(seed), seed),
        played_(scenario_.Start()),
        replayed_(scenario_.Start()),
        bot_(seed),
        dice_(~seed),
        coverage_(coverage),
        origins_(Origins(played_)) {}

  Outcome Play() {
    Ref<UserAction> runaway;
    for (int move = 0; move < kMostMoves && GoesOn() && !runaway; ++move) {
      if (dice_.Percent(15)) bot_.Look(played_);
      const auto action = dice_.Percent(10) ? bot_.Junk(played_) : bot_.NextMove(played_);
      try {
        Send(action);
      } catch (const EndlessRuleError&) {
        runaway = action;
      }
    }
    if (!played_.referee && replayed_.Replay(Util::SerializeJson(log_)) != log_.Count()) {
      throw Mismatch("the replay refused an action that the play took");
    }
    if (runaway) RequireRunaway(runaway);
    RequireAgreement();
    const int serverChecked = !played_.referee && !runaway && Run::serverCheck ? RequireServerAccepts() : 0;
    RequireUntouchedOrigins();
    coverage_.NoteEnd(scenario_.mode, played_);
    return {log_.Count(), played_.Digest(), runaway != nullptr, serverChecked};
  }

 private:
  bool GoesOn() const { return !played_.IsOver() && played_.EngineToMove()->User()->cardinfos.Count() <= kMostCards; }

  static std::string AsLog(const Ref<UserAction>& action) { return Util::SerializeJson(List<Ref<UserAction>>{action}); }

  // The replay never hears of a refused action, so one that changed anything shows as a mismatch.
  void Send(const Ref<UserAction>& action) {
    const List<Ref<GameMessage>> messages = played_.Act(action);
    if (messages.Empty()) return;
    log_.Add(action);
    coverage_.NoteAction(*action, messages);
    RequireKnownCards();
    if (!played_.referee) return;
    // The second referee follows move by move, as the other player's device does.
    if (replayed_.Replay(AsLog(action)) != 1) throw Mismatch("the second referee refused an action");
    if (played_.EngineToMove()->User()->objectId != action->UserId) RequireAgreement();
  }

  void RequireKnownCards() const {
    for (const auto& engine : played_.engines) {
      for (const int id : engine->battleStatus->GetAllCardIDList()) {
        if (!engine->GetBCB(id)) throw Error(Format("card {0} has left the battle but still lies in a zone", id));
      }
    }
  }

  void RequireRunaway(const Ref<UserAction>& action) const {
    try {
      replayed_.Replay(AsLog(action));
    } catch (const EndlessRuleError&) {
      return;
    }
    throw Mismatch("the battle ran away and its replay did not");
  }

  static List<Ref<BattleSnapShot>> Origins(const Match& match) {
    return match.engines.Select([](const Ref<GameMaster>& engine) { return engine->battleOrigin->PreviewCopy(); });
  }

  // Time travel, saved replays and a second engine on the same start all begin again from the starting state.
  void RequireUntouchedOrigins() const {
    for (int i = 0; i < origins_.Count(); ++i) {
      const std::string difference = origins_[i]->FirstDifference(played_.engines[i]->battleOrigin);
      if (!difference.empty()) throw Mismatch("the play has changed the starting state: " + difference);
    }
  }

  // The server checks the log of a battle's end on an engine of its own, one action at a time, with the continues that
  // it granted for each fall: an honest play passes, and ends where it did. The bot's verbs of tests and lessons, which
  // the engine takes, are forged in a player's log, and the check refuses the first of them.
  int RequireServerAccepts() const {
    const Match checked = scenario_.Start();
    List<int> continues;
    for (const Ref<UserAction>& action : log_) {
      if (action->Action == GameMaster::actionCodeResurrect) continues.Add(action->Param1);
    }
    const std::optional<std::string> fault = Run::serverCheck(*checked.engines[0], log_, continues);
    const int forged =
        log_.FindIndex([](const Ref<UserAction>& action) { return Run::forgedVerbs.Contains(action->Action); });
    if (forged >= 0) {
      if (fault != Format("a forbidden verb at action {0}", forged))
        throw Mismatch(Format("the server's check let the verb {0} at action {1} through: {2}", log_[forged]->Action,
                              forged, fault.value_or("no fault")));
      return 2;
    }
    if (fault) throw Mismatch("the server's check refused the play: " + *fault);
    const std::string difference = played_.FirstDifference(checked);
    if (!difference.empty()) throw Mismatch("the server's check ended elsewhere: " + difference);
    return 1;
  }

  void RequireAgreement() const {
    const std::string difference = played_.FirstDifference(replayed_);
    if (!difference.empty()) throw Mismatch(Format("after {0} actions, {1}", log_.Count(), difference));
  }

  const Scenario scenario_;
  const Match played_;
  const Match replayed_;
  Bot bot_;
  Dice dice_;
  Coverage& coverage_;
  List<Ref<UserAction>> log_;
  const List<Ref<BattleSnapShot>> origins_;
};

// Tables that are made on first use look like a leak once, so only a loss that comes again counts.
Outcome PlayWithoutLeak(uint64_t seed, Coverage& coverage) {
  int64_t lost = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int64_t before = Object::LiveCount();
    const Outcome outcome = Battle(seed, coverage).Play();
    lost = Object::LiveCount() - before;
    if (lost <= 0) return outcome;
  }
  throw Error(Format("the battle leaked {0} objects", lost));
}

}  // namespace

World Run::WorldOf(uint64_t seed) { return {.seed = Dice(seed / kBattlesInWorld).Next()}; }

std::string Run::ModeOf(uint64_t seed) { return Scenario::Modes()[seed % Scenario::Modes().Count()]; }

std::string Run::Play(uint64_t seed) {
  ++battles;
  try {
    const Log::Capture log;
    if (const World world = WorldOf(seed); installedWorld_ != world.seed) {
      world.Install();
      installedWorld_ = world.seed;
    }
    const Outcome outcome = PlayWithoutLeak(seed, coverage);
    if (!log.entries.Empty()) throw Error("the log says: " + log.entries.First().message);
    actions += outcome.actions;
    runaways += outcome.ranAway;
    serverTook += outcome.serverChecked == 1;
    serverRefused += outcome.serverChecked == 2;
    digest += outcome.digest;
    return "";
  } catch (const Mismatch& mismatch) {
    ++mismatches;
    return Format("seed {0} ({1}): mismatch {2}\n", seed, ModeOf(seed), mismatch.what());
  } catch (const Error& error) {
    ++errors;
    return Format("seed {0} ({1}): error: {2}\n{3}\n", seed, ModeOf(seed), error.what(), error.StackTrace());
  }
}

std::string Run::Summary() const {
  return Format("battles {0} actions {1} mismatches {2} errors {3} digest {4:x16}", battles, actions, mismatches,
                errors, static_cast<int64_t>(digest));
}

}  // namespace Soak
