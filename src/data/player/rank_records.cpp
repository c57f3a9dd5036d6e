/*
 * Finds the master rows that belong to a player's standing in PvP, the trial tower and the abyss
 * crack, by matching the record's points, rank, season or id against the tables.
 */
#include "data/player/player_support.h"

Ref<MasterPvPRankTier> PvPRankRecord::GetPvPTier() const {
  const auto& tiers = Tables().MasterPvPRankTier;
  // Points are tried first, then the rank, and last the row that has -1 as both maximums, so a
  // tier matched by points wins over one matched by rank.
  auto tier = FindRow(tiers, [&](auto& row) { return row.MinPvPPoint <= PvPPoint && PvPPoint <= row.MaxPvPPoint; });
  if (!tier) tier = FindRow(tiers, [&](auto& row) { return row.MinRank <= Rank && Rank <= row.MaxRank; });
  if (!tier) tier = FindRow(tiers, [](auto& row) { return row.MaxPvPPoint == -1 && row.MaxRank == -1; });
  return tier;
}

Ref<MasterPvPInhibitorDestroyReward> PvPRankRecord::GetCurInhibiDestroyReward() const {
  const auto& goals = Tables().PvPInhibitorDestroyReward;
  auto achieved = RowsWhere(goals, [&](auto& row) { return row.MinDestroyedInhibiCnt <= InhibitorDestroyCount; });
  if (achieved.Empty()) return goals.First();
  achieved.SortBy(&MasterPvPInhibitorDestroyReward::MinDestroyedInhibiCnt);
  // The next goal is found by id, so ids must rise by 1 along with the counts. With goals of 10,
  // 20 and 30 under ids 1 to 3, a count of 25 has 20 as its last achieved goal and returns 30.
  const auto next = FindByID(goals, achieved.Last()->ID + 1);
  return next ? next : achieved.Last();
}

Ref<MasterTrialTower> TrialTowerRankRecord::GetMasterTrialTower() const {
  return RequireByID(Tables().MasterTrialTower, Season);
}

Ref<MasterTrialTowerDebuff> TrialTowerRankRecord::GetTargetDebuff() const {
  const Ref<MasterTrialTower> tower = GetMasterTrialTower();
  return FindRow(Tables().MasterTrialTowerDebuff,
                 [&](auto& row) { return row.Type == tower->DebuffType && row.Grade == DebuffLevel; });
}

Ref<MasterAbyssCrack> AbyssCrackRankRecord::GetMasterAbyssCrack() const {
  return RequireByID(Tables().MasterAbyssCrack, MasterID);
}
