/*
 * Ranks in one pass over a list that must already be sorted by score, since only neighbours are
 * compared.
 */
#include "data/player/rank_event_records.h"

#include "battle/model/battle_seed.h"

void ReRankByScore(List<Ref<FiddleRankUserInfo>>& entries, int startRank) {
  for (int i = 0; i < entries.Count(); ++i) {
    const bool tied = i >= 2 && static_cast<int64_t>(entries[i - 1]->Score) == static_cast<int64_t>(entries[i]->Score);
    entries[i]->Rank = tied ? entries[i - 1]->Rank : startRank + i;
  }
}
