#pragma once

#include "battle/engine/game_master.h"
#include "battle/engine/pvp_master.h"
#include "dev/soak/world.h"

namespace Soak {

// A battle under way: one engine, or the two of a live match under their referee.
struct Match {
  List<Ref<GameMaster>> engines;
  Ref<PvPMaster> referee;

  // The message trees of all that the action set off. Empty when it was refused.
  List<Ref<GameMessage>> Act(const Ref<UserAction>& action) const;
  // Applies a log the way a resumed battle, or the other player's device, does. Gives how many of its actions were
  // taken: the server refuses a log in which one is not.
  int Replay(std::string_view actionsJson) const;

  Ref<GameMaster> EngineToMove() const;
  bool IsOver() const;
  bool IsWon() const;  // by the player who moves first

  uint64_t Digest() const;
  std::string FirstDifference(const Match& other) const;  // empty when they agree
};

// What a server would hand out for one battle in the installed world. It can be started any number of times.
class Scenario {
 public:
  static const List<std::string>& Modes();

  Scenario(const World& world, const std::string& mode, uint64_t seed);

  Match Start() const;

  std::string mode;
  List<Ref<BattleSeed>> seeds;  // one for each player
  Ref<BattleSeedArena> arenaSeed;
};

}  // namespace Soak
