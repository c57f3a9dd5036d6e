#pragma once

#include "base/base.h"

class CloudCall;
struct GeneralReward;
struct PvPRankRecord;

// Ranked live matches as the backend keeps them: each side's seed, and the room's verdict in the players' records.
namespace PvPMatches {

constexpr int kWinPoints = 20;
constexpr int kLosePoints = 10;  // a record never goes below 0
// The season of the clock's week: a play week and a closing week, counted from the first season's Monday.
int SeasonAt(DateTime when);
// The caller's own season record, as the matches left it; null without one.
Ref<PvPRankRecord> OwnRecord(CloudCall& call);
// What a settled season pays for a record: its tier's rewards, and those of every goal of felled inhibitors it reached.
struct SeasonRewards {
  List<Ref<GeneralReward>> tier;
  List<Ref<GeneralReward>> inhibitors;
};
SeasonRewards RewardsOf(const PvPRankRecord& record);
// The caller's record of the running season, which becomes their own; a new one when the season has turned. A record
// of an earlier season that was never claimed is not lost with it: its rewards go to the mailbox, once.
Ref<PvPRankRecord> CurrentRecord(CloudCall& call);
// One side of a live match: the caller's deck, every card at even growth, against the first of the ranked waves.
Dict MakeSeed(CloudCall& call, int deckIndex);
// Writes the caller's side of a verdict, and gives it as the result screens read it (`PvPResultUserInfo`).
Dict Record(CloudCall& call, bool won);

}  // namespace PvPMatches
