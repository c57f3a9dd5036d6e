#pragma once

#include "dev/soak/coverage.h"

namespace Soak {

// Plays made-up battles and checks that each is nothing but its seed and its log. A seed alone decides the world, the
// mode and every move, so a failure comes again when its seed is played on its own.
class Run {
 public:
  // Neighbouring seeds share a world, which takes longer to make than a battle does to play.
  static World WorldOf(uint64_t seed);
  static std::string ModeOf(uint64_t seed);

  // Replaces the installed master data. Gives what went wrong; empty when nothing did.
  std::string Play(uint64_t seed);

  bool Passed() const { return mismatches + errors == 0; }

  // The server's own check of a finished battle's log, which the program that holds the server installs: the fault
  // that it finds, replaying the log on an engine that starts afresh with the continues that it granted.
  using ServerCheck = std::function<std::optional<std::string>(GameMaster& engine, const List<Ref<UserAction>>& log,
                                                               List<int> continues)>;
  static inline ServerCheck serverCheck;
  static inline List<std::string> forgedVerbs;  // which the check refuses in any log
  std::string Summary() const;

  Coverage coverage;
  int battles = 0;
  int64_t actions = 0;  // accepted ones
  int mismatches = 0;
  int errors = 0;
  int serverTook = 0;     // honest logs that the server's check took
  int serverRefused = 0;  // logs with forged verbs that it refused
  int runaways = 0;       // battles whose data went round in circles, and which the engine stopped as it should
  uint64_t digest = 0;    // a sum over the battles, so the runs of several processes add up

 private:
  std::optional<uint64_t> installedWorld_;
};

// The command of vorendal-dev: plays the seeds from `firstSeed` on, prints its findings and gives the exit code.
int RunCommand(int battles, uint64_t firstSeed);

}  // namespace Soak
