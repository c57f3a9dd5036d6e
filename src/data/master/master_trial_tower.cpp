/*
 * Finds the running or last ended trial-tower season and gathers what belongs to it. A season row
 * holds only IDs and type numbers, which the methods match against the buff, debuff and reward
 * tables on each call. Season checks use server time, not the device clock.
 */
#include "data/master/master_trial_tower.h"

#include "battle/rules/components/extra_component.h"
#include "data/master/const_value.h"
#include "data/master/rank_reward_data.h"
#include "data/master/record_helpers.h"

// The inherited description serves as the format string for the rule's two parameters, so Buff
// must be set.
std::string MasterTrialTowerBuff::GetDesc() const { return Format(MasterData::GetDesc(), Buff->Param1, Buff->Param2); }

int TrialTowerTopCount() { return MasterTable::Const()->TrialTowerTopRankerCount; }

Ref<MasterTrialTower> MasterTrialTower::GetCurTrialTowerInfo() {
  const DateTime now = Util::GetServerTime();
  return FindRow(Tables().MasterTrialTower,
                 [&](const auto& season) { return IsWithinWindow(season.BeginDate, season.EndDate, now); });
}

Ref<MasterTrialTower> MasterTrialTower::GetLastEndedTrialTowerInfo() {
  const DateTime now = Util::GetServerTime();
  Ref<MasterTrialTower> last;
  for (const auto& season : Tables().MasterTrialTower) {
    // Later matches overwrite earlier ones; the result stays null while no season has ended.
    if (DateTime(season->EndDate) < now) last = season;
  }
  return last;
}

bool MasterTrialTower::IsEnterable() const {
  const DateTime now = Util::GetServerTime();
  // With a constant of 30 and an end at 12:00, entry passes at 11:29 but fails from 11:30 on.
  return BeginDate <= now && now.AddMinutes(MasterTable::Const()->TrialTowerCalcSeasonResultTime) < EndDate;
}

List<Ref<MasterTrialTowerBuff>> MasterTrialTower::GetBuffList() const {
  return RowsWithIDs(Tables().MasterTrialTowerBuff, Buffs);
}

std::string MasterTrialTower::GetBuffDesc() const {
  return Text::Join(GetBuffList().Select(&MasterData::GetDesc), ", ");
}

int MasterTrialTower::GetDebuffCnt() const {
  return Tables().MasterTrialTowerDebuff.Count([this](const auto& debuff) { return debuff->Type == DebuffType; });
}

List<Ref<MasterTrialTowerRankReward>> MasterTrialTower::GetRankRewardInfo() const {
  return RowsWhere(Tables().MasterTrialTowerRankReward,
                   [this](const auto& reward) { return reward.RewardType == RankRewardType; });
}

List<Ref<MasterTrialTowerRankReward>> MasterTrialTower::GetSortedRankRewardInfo() const {
  List<Ref<MasterTrialTowerRankReward>> tiers = GetRankRewardInfo();
  const auto bestRank = [](const MasterTrialTowerRankReward& tier) {
    // -1 marks a band without a best rank. The largest int puts it behind all ranked bands, and
    // several such bands tie here, which leaves their order to MinRankRatio.
    return tier.MinRank == -1 ? std::numeric_limits<int>::max() : tier.MinRank;
  };
  tiers.Sort([&](const Ref<MasterTrialTowerRankReward>& a, const Ref<MasterTrialTowerRankReward>& b) {
    if (bestRank(*a) != bestRank(*b)) return bestRank(*a) < bestRank(*b);
    return a->MinRankRatio < b->MinRankRatio;
  });
  return tiers;
}

Ref<MasterTrialTowerRankReward> MasterTrialTower::GetRankRewardFor(int rank, int totalRecordCnt) const {
  // The sorted order matters: where a rank fits both a band with a best rank and one without, the
  // former pays.
  return GetSortedRankRewardInfo().Find(
      [&](const Ref<MasterTrialTowerRankReward>& tier) { return tier->PaysRank(rank, totalRecordCnt); });
}
