/*
 * Finds the running season, fetches its leaders and the player's standing, and merges the player's
 * newest record into them. The reply's callback rebuilds the list, takes over the server's rank
 * and total, and only then merges, because the merge falls back on that rank for a player who
 * isn't listed. The time stamp is set last and decides when the next fetch may go out.
 */
#include "data/client/rankings/abyss_crack_season.h"

#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "platform/scene/clock.h"

Ref<MasterAbyssCrack> AbyssCrackRanks::RunningSeason() {
  const DateTime now = Util::GetServerTime();
  return FindRow(MasterTable::Instance().MasterAbyssCrack,
                 [&](const MasterAbyssCrack& season) { return IsWithinWindow(season.BeginDate, season.EndDate, now); });
}

void AbyssCrackRanks::FetchAbyssCrackRankInfo(const Ref<UserInfo>& user) {
  const Ref<MasterAbyssCrack> season = RunningSeason();
  if (!season || !user) return;
  // One record of another season drops the whole list. The stamp is reset with it, or a recent one
  // would hold back the new season's fetch.
  if (AbyssCrackTopInfos.Any([&](const auto& record) { return record->MasterID != season->ID; })) {
    AbyssCrackTopInfos.Clear();
    AbyssCrackTopRankInfoTimeStamp = -1;
  }
  // A stamp of 1000 holds through 1300, and the first call after that asks again.
  if (AbyssCrackTopRankInfoTimeStamp != -1 &&
      !(AbyssCrackTopRankInfoTimeStamp + kRefreshSeconds < FrameClock::UnscaledNow())) {
    return;
  }
  // The callback compares with the season that was asked for, even if another one has begun by the
  // time the answer arrives.
  const int seasonID = season->ID;
  user->CallCloudFunction("GetAbyssCrackRankInfo", {}, [user, seasonID](const CloudResult& result) {
    if (!result.Succeeded()) return;  // the next chance asks again
    const Dict& reply = result.reply;
    if (const Value top = reply.GetOr("TopRankUserInfos"); top.IsList()) {
      AbyssCrackTopInfos.Clear();
      for (const Value& item : top.AsList()) {
        if (!item.IsMap()) continue;
        const auto record = New<AbyssCrackRankRecord>();
        Util::CopySameNameValues(item, Ref<Object>(record));
        if (record->MasterID != seasonID) continue;
        AbyssCrackTopInfos.Add(record);
        // Counted after the add, so ranks have no gaps: if the second of three items is skipped,
        // the third gets rank 2.
        record->Rank = AbyssCrackTopInfos.Count();
      }
    }
    if (const Value mine = reply.GetOr("MyRank"); !mine.IsNone()) {
      // An answer that isn't a number leaves the former rank in place.
      if (const auto parsed = Text::TryParseInt(mine.ToString())) MyAbyssCrackRank = *parsed;
    }
    if (const Value total = reply.GetOr("TotalRecordCnt"); !total.IsNone()) TotalRecordCnt = total.To<int>();
    if (user->LastAbyssCrackRecord && user->LastAbyssCrackRecord->MasterID == seasonID) ReCalcAbyssCrackRank(user);
    AbyssCrackTopRankInfoTimeStamp = FrameClock::UnscaledNow();
  });
}

void AbyssCrackRanks::ReCalcAbyssCrackRank(const Ref<UserInfo>& user) {
  const Ref<MasterAbyssCrack> season = RunningSeason();
  if (!season || !user || !user->LastAbyssCrackRecord) return;
  Merge(AbyssCrackTopInfos, user->LastAbyssCrackRecord, season->ID, MyAbyssCrackRank);
}

void AbyssCrackRanks::Merge(List<Ref<AbyssCrackRankRecord>>& list, const Ref<AbyssCrackRankRecord>& mine, int season,
                            int serverRank) {
  const auto isMine = [&](const Ref<AbyssCrackRankRecord>& entry) { return entry->OwnerID == mine->OwnerID; };
  Ref<AbyssCrackRankRecord> found = list.Find(isMine);
  if (found) {
    found->HighestScore = mine->HighestScore;
  } else if (mine->MasterID == season) {
    // The last entry has the lowest score because the list is kept sorted. If it has 500, a player
    // with 500 joins even a full list, while one with 499 joins only if the list is short.
    const bool reachesLast = !list.Empty() && mine->HighestScore >= list.Last()->HighestScore;
    if (reachesLast || list.Count() < MasterTable::Const()->TrialTowerTopRankerCount) {
      // The list gets a copy, so renumbering it later doesn't write into the player's own record.
      found = New<AbyssCrackRankRecord>();
      Util::Copy(mine, found);
      list.Add(found);
    }
  }
  list.Sort([](const Ref<AbyssCrackRankRecord>& a, const Ref<AbyssCrackRankRecord>& b) {
    if (a->HighestScore != b->HighestScore) return a->HighestScore > b->HighestScore;
    if (a->LastRecordedDate != b->LastRecordedDate) return a->LastRecordedDate < b->LastRecordedDate;
    // Full ties keep the order of their previous ranks.
    return a->Rank < b->Rank;
  });
  for (int i = 0; i < list.Count(); ++i) list[i]->Rank = i + 1;
  mine->Rank = found ? found->Rank : serverRank;
}
