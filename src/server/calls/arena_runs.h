#pragma once

#include "base/base.h"

class CloudCall;
struct PvPArenaDeckInfo;
struct UserInfo;

// The PvP arena's runs as the server keeps them: a deck drafted in picks of three from groups that the server deals,
// played in live matches until the run has its most wins or losses.
namespace ArenaRuns {

constexpr int kDeckSize = 27;   // slot s is attribute s / 9 and job s % 9
constexpr int kGroups = 3;      // candidate groups dealt for each pick
constexpr int kPlayLevel = 99;  // every arena deck plays at this level, with its mastery budget
constexpr int kSlotsPerPick = 3;

bool Finished(const PvPArenaDeckInfo& run);
bool Refilling(const PvPArenaDeckInfo& run);  // a discard waits for its refill
// The slots that the current pick fills: the next three of the draft, or those of a discard.
List<int> CoveredSlots(const PvPArenaDeckInfo& run);
// Deals new groups for the current pick, with the refresh allowance of its kind. Each group holds one hero for each
// covered slot, of the slot's job while the job has heroes to spare; no hero appears twice in a deck or a deal.
void Deal(PvPArenaDeckInfo& run, bool freshAllowance);

// The stand-in player that plays the run's deck: the run's heroes at their highest, in their slots, at the arena's
// level, with the run's mastery and no runes. The skins are the owner's.
Ref<UserInfo> PlayingUser(const UserInfo& owner, const PvPArenaDeckInfo& run);

// One side of an arena match: the run's deck against the arena's first inhibitor wave.
Dict MakeSeed(CloudCall& call);
// Writes the caller's side of an arena match's verdict in the run, and gives it as the result screen reads it.
Dict Record(CloudCall& call, bool won);

}  // namespace ArenaRuns
