/*
 * Turns the hex texts of a rank tier into opaque colors and describes an arena reward by its bare
 * win count.
 */
#include "data/master/master_pvp.h"

#include "data/master/record_helpers.h"

Color MasterPvPRankTier::GetSubTierColor() const { return OpaqueColorOfHex(SubTierColor); }

Color MasterPvPRankTier::GetRankColorBottom() const { return OpaqueColorOfHex(RankColorBottom); }

std::string PvPArenaReward::GetDesc() const { return std::to_string(Win); }
