/*
 * Works out the phase of a rank event from the time, picks the running or next event from the
 * table, and finds the reward bracket of a rank. The times are compared as server time, so `now`
 * must be server time too.
 */
#include "data/master/master_rank.h"

#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"

Ref<RankReward> MasterRank::GetRewardInfo(int rank) const {
  // Each bracket's Rank is the first rank it covers. With brackets at 1, 10 and 100, rank 50
  // passes 10, stops before 100 and gets the second. A rank below the first bracket still gets
  // that one.
  int bracket = 0;
  while (bracket + 1 < RewardInfo.Count() && RewardInfo[bracket + 1]->Rank <= rank) ++bracket;
  return RewardInfo.GetOr(bracket);
}

List<Ref<MasterMonster>> MasterRank::GetMonsterList() const { return DistinctMonstersOfStages(Stage); }

ERankViewState MasterRank::GetRankViewState(DateTime now) const {
  const ConstValue& values = *MasterTable::Const();
  const DateTime close = CloseTime.ToServerTime();
  if (now < OpenTime.ToServerTime()) return ERankViewState::Ready;
  if (now < close) return ERankViewState::Start;
  // Both waits count from the close, so End only occurs when the end time exceeds the wait time:
  // with 30 and 60 minutes, Calc lasts 30 minutes and End the next 30.
  if (now < close.AddMinutes(values.RankClaimRewardWaitTimeMinute)) return ERankViewState::Calc;
  if (now < close.AddMinutes(values.RankClaimRewardEndTimeMinute)) return ERankViewState::End;
  return ERankViewState::Ready;
}

bool MasterRank::IsWithinWindow(DateTime now) const {
  return OpenTime.ToServerTime() <= now &&
         now <= CloseTime.ToServerTime().AddMinutes(MasterTable::Const()->RankClaimRewardEndTimeMinute);
}

int MasterRank::NumberInSeries() const {
  const auto& rows = MasterTable::Instance().MasterRank;
  // Disabled rows count too. For IDs 3, 7 and 9 of one type, 9 is number 3.
  return 1 + rows.Count([&](const Ref<MasterRank>& row) { return row && row->Type == Type && row->ID < ID; });
}

Ref<MasterRank> MasterRank::FindOpen(DateTime now) {
  return MasterTable::Instance().MasterRank.FindLast(
      [&](const Ref<MasterRank>& row) { return row && row->Enabled && row->IsWithinWindow(now); });
}

Ref<MasterRank> MasterRank::FindNext(DateTime now) {
  // Takes the first match in table order, not the earliest OpenTime, so the order of the rows
  // matters.
  return MasterTable::Instance().MasterRank.Find(
      [&](const Ref<MasterRank>& row) { return row && row->Enabled && now <= row->OpenTime.ToServerTime(); });
}
