/*
 * Caches the season's top rankers, ranks the player and their friends against them, and joins
 * numbered texts. A reply replaces the list, sets the server's rank for the player and then
 * re-ranks with the player's own record if it is of the season asked for. ReCalcPvPRank also works
 * by itself on whatever the cache holds, but it needs a user with a season record, which
 * ApplyRankReply checks before calling it.
 */
#include "data/client/rankings/pvp_season.h"

#include "core/local_text.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "platform/scene/clock.h"

Ref<PvPSeasonInfo> PvPPage::GetCurPvPSeason() { return PvPSeasonInfo::At(Util::GetServerTime()); }

PvPPage::SeasonState PvPPage::GetSeasonState(const PvPSeasonInfo& season) {
  return SeasonStateAt(season, Util::GetServerTime());
}

void PvPPage::FetchPvPRankInfo(const Ref<UserInfo>& user) {
  const DateTime now = Util::GetServerTime();
  const Ref<PvPSeasonInfo> season = GetCurPvPSeason();
  // A leader of another season empties the cache, and the stamp of -1 lets the new season's first
  // fetch through at once.
  if (PvPTopInfos.Any([&](const Ref<PvPRankRecord>& record) { return record->Season != season->Season; })) {
    PvPTopRankInfoTimeStamp = -1;
    PvPTopInfos.Clear();
  }
  // With the stamp at -1 the fetch goes out at any time. A repeat needs both a running season, its
  // end excluded, and more than 300 seconds since the last reply.
  if (PvPTopRankInfoTimeStamp != -1 && !(season->BeginDate <= now && season->EndDate > now &&
                                         PvPTopRankInfoTimeStamp + kRefreshSeconds < FrameClock::UnscaledNow())) {
    return;
  }
  user->CallCloudFunction("GetPvPRankInfo", {}, [user, number = season->Season](const CloudResult& result) {
    if (result.failed) return;
    ApplyRankReply(user, result.reply, number);
  });
}

void PvPPage::ApplyRankReply(const Ref<UserInfo>& user, const Dict& reply, int season) {
  if (const Value* top = reply.Find("TopRankUserInfos"); top && top->IsList()) {
    PvPTopInfos.Clear();
    for (const Value& element : top->AsList()) {
      auto record = New<PvPRankRecord>();
      Util::CopySameNameValues(element, Ref<Object>(record));
      // Skipped records take no number, so the ranks below run from 1 without gaps.
      if (record->Season != season) continue;
      PvPTopInfos.Add(record);
      record->Rank = PvPTopInfos.Count();
    }
  }
  if (const Value* mine = reply.Find("MyRank")) {
    if (const auto rank = Text::TryParseInt(mine->ToString())) MyRank = *rank;
  }
  // Has to follow the reading of MyRank, which the re-ranking gives to a player missing from the
  // list.
  if (user && user->LastPvPSeasonRecord && user->LastPvPSeasonRecord->Season == season) ReCalcPvPRank(user);
  // Stamped here and not in the fetch, so a reply that arrives some other way also puts off the
  // next request.
  PvPTopRankInfoTimeStamp = FrameClock::UnscaledNow();
}

// A criterion counts only when those before it tie: 1200 points beat 1190 whatever the win ratio.
// Records equal in everything return false both ways, as a sort's comparison must.
bool PvPPage::RanksBefore(const PvPRankRecord& a, const PvPRankRecord& b) {
  if (a.PvPPoint != b.PvPPoint) return a.PvPPoint > b.PvPPoint;
  if (a.WinRatio != b.WinRatio) return a.WinRatio > b.WinRatio;
  if (a.Win != b.Win) return a.Win > b.Win;
  if (a.InhibitorDestroyCount != b.InhibitorDestroyCount) return a.InhibitorDestroyCount > b.InhibitorDestroyCount;
  if (a.LastPvPEndDate != b.LastPvPEndDate) return a.LastPvPEndDate < b.LastPvPEndDate;
  return a.Rank < b.Rank;
}

void PvPPage::ReCalcPvPRank(const Ref<UserInfo>& user) {
  const Ref<PvPRankRecord>& my = user->LastPvPSeasonRecord;
  const Ref<PvPRankRecord> found =
      PvPTopInfos.Find([&](const Ref<PvPRankRecord>& record) { return record->Owner == my->Owner; });
  if (found) {
    found->PvPPoint = my->PvPPoint;
  } else if (!PvPTopInfos.Empty() && my->PvPPoint >= PvPTopInfos.Last()->PvPPoint) {
    // Reached only with a list that isn't empty: if its last entry has 900 points, 900 is enough
    // to join and 899 is not.
    PvPTopInfos.Add(my);
  }
  PvPTopInfos.Sort([](const Ref<PvPRankRecord>& a, const Ref<PvPRankRecord>& b) { return RanksBefore(*a, *b); });
  for (int i = 0; i < PvPTopInfos.Count(); ++i) PvPTopInfos[i]->Rank = i + 1;
  // The found record may be the player's own object, appended by an earlier re-ranking: its place is read first, or
  // MyRank would stick to it for good.
  const int foundRank = found ? found->Rank : 0;
  my->Rank = MyRank;
  if (found) my->Rank = foundRank;

  // Reads places from the list, so it must run after the sort. A friend who isn't listed keeps the
  // rank they had.
  const auto rankFriend = [](const Ref<UserBase>& other) {
    if (!other || !other->LastPvPSeasonRecord) return;
    const int index =
        PvPTopInfos.FindIndex([&](const Ref<PvPRankRecord>& record) { return record->Owner == other->objectId; });
    if (index >= 0) other->LastPvPSeasonRecord->Rank = index + 1;
  };
  // Calling an empty std::function throws, so the hook is tested first.
  if (goodFriends) {
    for (const Ref<UserBase>& other : goodFriends()) rankFriend(other);
  }
  for (const Ref<UserBase>& other : user->FriendInfos) rankFriend(other);
}

std::string PvPPage::GetCombinedText(const std::string& keyPrefix, int startNumber) {
  std::string joined;
  for (int n = startNumber;; ++n) {
    const std::string key = keyPrefix + std::to_string(n);
    const std::string text = ClientUtil::GetLocalStr(key);
    // A missing text is recognised by its key coming back unchanged. If numbers 1, 2 and 4 have
    // texts, a start at 1 joins the first two and stops at 3, so number 4 is never reached.
    if (text == key) return joined;
    if (n > 1) joined += "\n\n";  // every part after number 1, so a later start begins with an empty line
    joined += text;
  }
}
