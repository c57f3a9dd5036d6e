/*
 * Works out a season's phase and which season to show, and keeps the running season's leaders
 * merged with the player's own record. A fetch refills the shared list, takes over the server's
 * rank and total, and then merges through ReCalcTrialTowerRank. Merge itself touches no cache: it
 * works on the list, season and rank it is given, so it can serve other rankings too. Each merge
 * sorts and renumbers the whole list.
 */
#include "data/client/rankings/trial_tower_season.h"

#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/master_trial_tower.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "platform/scene/clock.h"

namespace {

int TopCount() { return TrialTowerTopCount(); }

}  // namespace

TrialTowerPhase TrialTowerRanks::PhaseOf(const MasterTrialTower& season, DateTime now) {
  const DateTime begin = season.BeginDate;
  const DateTime end = season.EndDate;
  if (now < begin) return TrialTowerPhase::NotBegun;
  if (now >= end) return TrialTowerPhase::Over;
  // The closing moment already belongs to Calculation. With 60 minutes of settling and an end at
  // 12:00, 10:59 is Open, while 11:00 plus 60 minutes is no longer before the end.
  return now.AddMinutes(MasterTable::Const()->TrialTowerCalcSeasonResultTime) < end ? TrialTowerPhase::Open
                                                                                    : TrialTowerPhase::Calculation;
}

Ref<MasterTrialTower> TrialTowerRanks::ShownSeason() {
  if (const Ref<MasterTrialTower> current = MasterTrialTower::GetCurTrialTowerInfo()) return current;
  const DateTime now = Util::GetServerTime();
  Ref<MasterTrialTower> last;
  for (const auto& season : MasterTable::Instance().MasterTrialTower) {
    // Seasons still to come fail the first test. Of two that ended at the same time the earlier
    // row stays, and without an ended season the result is null.
    if (DateTime(season->EndDate) <= now && (!last || season->EndDate > last->EndDate)) {
      last = season;
    }
  }
  return last;
}

// The previous rank settles full ties, so a new sort doesn't shuffle equal entries.
bool TrialTowerRanks::RanksBefore(const TrialTowerRankRecord& a, const TrialTowerRankRecord& b) {
  if (a.HighestScore != b.HighestScore) return a.HighestScore > b.HighestScore;
  if (a.LastRecordedDate != b.LastRecordedDate) return a.LastRecordedDate < b.LastRecordedDate;
  return a.Rank < b.Rank;
}

void TrialTowerRanks::Merge(List<Ref<TrialTowerRankRecord>>& list, const Ref<TrialTowerRankRecord>& mine, int season,
                            int serverRank) {
  if (!mine) return;
  const auto findMine = [&] {
    return list.Find([&](const Ref<TrialTowerRankRecord>& entry) { return entry->OwnerID == mine->OwnerID; });
  };
  Ref<TrialTowerRankRecord> listed = findMine();
  // A listed player is updated whatever `season` says; the season matters only for joining.
  if (listed) {
    listed->HighestScore = mine->HighestScore;
  } else if (season >= 0 && mine->Season == season) {
    // An equal score is enough: if the last entry has 700, a player with 700 joins a full list,
    // and one with 699 only a list shorter than TopCount.
    const bool beatsTheLast = !list.Empty() && mine->HighestScore >= list.Last()->HighestScore;
    if (beatsTheLast || list.Count() < TopCount()) {
      // The list owns a copy, so renumbering it leaves the player's record alone until its rank is
      // set at the end.
      const auto copy = New<TrialTowerRankRecord>();
      Util::Copy(mine, copy);
      list.Add(copy);
      listed = findMine();
    }
  }
  list.Sort([](const Ref<TrialTowerRankRecord>& a, const Ref<TrialTowerRankRecord>& b) { return RanksBefore(*a, *b); });
  for (int i = 0; i < list.Count(); ++i) list[i]->Rank = i + 1;
  mine->Rank = listed ? listed->Rank : serverRank;
}

void TrialTowerRanks::FetchTrialTowerRankInfo(const Ref<UserInfo>& user) {
  const Ref<MasterTrialTower> season = MasterTrialTower::GetCurTrialTowerInfo();
  if (!season || !user) return;
  if (TrialTowerTopInfos->Any([&](const auto& record) { return record->Season != season->ID; })) {
    // Emptied in place because screens may hold the same shared list; a new list would leave them
    // with the old one.
    TrialTowerTopInfos->Clear();
    TrialTowerTopRankInfoTimeStamp = -1;
  }
  // A repeat is refused once the season is Over but not during Calculation, so the leaders still
  // refresh while the ranking is settled.
  if (TrialTowerTopRankInfoTimeStamp != -1 &&
      !(PhaseOf(*season, Util::GetServerTime()) != TrialTowerPhase::Over &&
        TrialTowerTopRankInfoTimeStamp + kRefreshSeconds < FrameClock::UnscaledNow())) {
    return;
  }
  const int seasonID = season->ID;
  user->CallCloudFunction("GetTrialTowerRankInfo", {}, [user, seasonID](const CloudResult& result) {
    if (!result.Succeeded()) return;  // the next chance asks again
    const Dict& reply = result.reply;
    if (const Value top = reply.GetOr("TopRankUserInfos"); top.IsList()) {
      TrialTowerTopInfos->Clear();
      for (const Value& item : top.AsList()) {
        if (!item.IsMap()) continue;
        const auto record = Util::RecordFrom<TrialTowerRankRecord>(item);
        // Checked against the season asked for, which may no longer be the running one when the
        // answer arrives.
        if (record->Season != seasonID) continue;
        TrialTowerTopInfos->Add(record);
        record->Rank = TrialTowerTopInfos->Count();
      }
    }
    // Taken before the merge below, which passes MyTowerRank on to a player outside the list.
    if (const Value mine = reply.GetOr("MyRank"); !mine.IsNone()) MyTowerRank = mine.To<int>();
    if (const Value total = reply.GetOr("TotalRecordCnt"); !total.IsNone()) TotalRecordCnt = total.To<int>();
    if (user->LastTrialTowerSeasonRecord && user->LastTrialTowerSeasonRecord->Season == seasonID) {
      ReCalcTrialTowerRank(user);
    }
    // Set only after a successful reply, so a failed call doesn't start the 300 seconds.
    TrialTowerTopRankInfoTimeStamp = FrameClock::UnscaledNow();
  });
}

void TrialTowerRanks::ReCalcTrialTowerRank(const Ref<UserInfo>& user) {
  if (!user || !user->LastTrialTowerSeasonRecord) return;
  const Ref<MasterTrialTower> season = MasterTrialTower::GetCurTrialTowerInfo();
  // Without a running season -1 is passed: a listed player's score is still updated, but Merge
  // adds nobody.
  Merge(*TrialTowerTopInfos, user->LastTrialTowerSeasonRecord, season ? season->ID : -1, MyTowerRank);
}
