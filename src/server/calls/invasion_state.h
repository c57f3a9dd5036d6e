#pragma once

#include "base/base.h"

class CloudCall;
struct MasterInvasion;

// The invasion that runs at `now`: the first enabled row, in table order, that has begun and not ended.
Ref<MasterInvasion> RunningInvasion(DateTime now);

// Brings the caller's invasion state up to date: a new invasion deals its normal dungeons afresh, a new day takes back
// the day's rewards, and an invasion whose ranks are settled mails the reward of the player's bracket once. Gives the
// running invasion, or none.
Ref<MasterInvasion> RefreshInvasion(CloudCall& call);

// The board of an invasion's ranking, "Invasion:<ID>".
std::string InvasionBoardName(int invasionID);
