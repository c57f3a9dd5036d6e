#pragma once

#include "features/modes/raid/raid_reward.h"

// "PvPArenaRewardPopup": the rewards of a finished arena run, the twin of the raid's: the run's wins in place of the
// place, and its arena boxes closed until the player opens them.
class PvPArenaRewardPopup : public RaidReward {
 public:
  PvPArenaRewardPopup() { boxTierKey = "PvPArenaBoxTier"; }

  // The run's wins as the claim's answer gives them, and its rewards.
  void Apply(int win, const List<Value>& rewards) { Start(true, ToText(win), rewards); }
};
