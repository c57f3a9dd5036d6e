#pragma once

#include "server/calls/rankings.h"

class CloudCall;
struct PvPRankRecord;
struct UserInfo;

// The boards of ranked PvP, one a season. A record is ranked by points, win ratio, wins and destroyed inhibitors, and
// among equals the one whose last match came first stays ahead.
namespace PvPBoard {

std::string BoardName(int season);

// Writes the player's season record, as it stands after a match or a new season, onto its season's board.
void Keep(CloudCall& call, const UserInfo& user);
// The same for a season record that the player state does not hold (yet).
void Keep(CloudCall& call, const UserInfo& user, const Ref<PvPRankRecord>& record);
// The record as the game reads it, with its rank.
Dict Shown(const RankEntry& entry);

}  // namespace PvPBoard
