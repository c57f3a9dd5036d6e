#pragma once

#include "data/player/arena_deck.h"

class CloudCall;
struct PvPArenaDeckInfo;
struct UserInfo;

// The PvP arena's runs as the server keeps them: a deck drafted in picks of three from groups that the server deals,
// played in live matches until the run has its most wins or losses.
namespace ArenaRuns {

using ArenaDeck::CoveredSlots;
using ArenaDeck::Finished;
using ArenaDeck::kDeckSize;
using ArenaDeck::kPlayLevel;
using ArenaDeck::kSlotsPerPick;
using ArenaDeck::PlayingUser;
using ArenaDeck::Refilling;

constexpr int kGroups = 3;  // candidate groups dealt for each pick

// Deals new groups for the current pick, with the refresh allowance of its kind. Each group holds one hero for each
// covered slot, of the slot's job while the job has heroes to spare; no hero appears twice in a deck or a deal.
void Deal(PvPArenaDeckInfo& run, bool freshAllowance);

// One side of an arena match: the run's deck against the arena's first inhibitor wave.
Dict MakeSeed(CloudCall& call);
// Writes the caller's side of an arena match's verdict in the run, and gives it as the result screen reads it.
Dict Record(CloudCall& call, bool won);

}  // namespace ArenaRuns
