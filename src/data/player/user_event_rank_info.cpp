/*
 * Keeps an event's top list and the player's own entry in step. SetData takes over what a reply
 * carries and then has ReCalcRank merge the own entry, which can also be called alone after a new
 * score. MyRank is the fallback for a player outside the list.
 */
#include "data/player/user_event_rank_info.h"

#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"

namespace {

// A guild ranking tells its entries by guild, a player ranking by player.
bool SameOwner(const UserEventRankRecord& mine, const UserEventRankRecord& entry) {
  return mine.OwnerID.empty() ? entry.GuildUID == mine.GuildUID : entry.OwnerID == mine.OwnerID;
}

}  // namespace

void UserEventRankInfo::SetRankList(int masterID, const List<Value>& entries, List<Ref<UserEventRankRecord>>& target) {
  target.Clear();
  for (const Value& element : entries) {
    auto entry = New<UserEventRankRecord>();
    Util::CopySameNameValues(element, Ref<Object>(entry));
    if (entry->MasterID != masterID) continue;
    target.Add(entry);
    // Set after the filter, so ranks have no gaps: records 7, 9, 7 filtered for 7 are ranked 1 and
    // 2.
    entry->Rank = target.Count();
  }
}

void UserEventRankInfo::SetData(int masterID, const Dict& reply) {
  if (const Value* top = reply.Find("TopRankUserInfos"); top && top->IsList()) {
    SetRankList(masterID, top->AsList(), TopInfos);
  }
  if (const Value* rank = reply.Find("MyRank")) {
    // A rank that is not a number leaves the former one standing.
    if (const auto parsed = Text::TryParseInt(rank->ToString())) MyRank = *parsed;
  }
  if (const Value* count = reply.Find("TotalRecordCnt")) TotalRecordCnt = count->To<int>();
  if (const Value* total = reply.Find("TotalScore")) TotalScore = total->To<int64_t>();
  myRecord = New<UserEventRankRecord>();
  const Value* mine = reply.Find("MyRankInfo");
  if (!mine) return;
  if (mine->IsMap()) Util::CopySameNameValues(*mine, Ref<Object>(myRecord));
  if (myRecord->MasterID == masterID) ReCalcRank(masterID);
}

void UserEventRankInfo::ReCalcRank(int masterID) {
  const auto isMine = [this](const Ref<UserEventRankRecord>& entry) { return SameOwner(*myRecord, *entry); };
  Ref<UserEventRankRecord> found = TopInfos.Find(isMine);
  if (found) {
    found->Score = myRecord->Score;
  } else if (myRecord->MasterID == masterID) {
    // A tie with the last entry is enough to get in, even when the list is full.
    const bool beatsLast = !TopInfos.Empty() && myRecord->Score >= TopInfos.Last()->Score;
    if (beatsLast || TopInfos.Count() < MasterTable::Const()->TrialTowerTopRankerCount) {
      // A copy, so later changes to the own entry reach the list only through this method.
      TopInfos.Add(Util::DeepCopy(myRecord));
    }
    found = TopInfos.Find(isMine);
  }
  TopInfos.Sort([](const Ref<UserEventRankRecord>& a, const Ref<UserEventRankRecord>& b) {
    if (a->Score != b->Score) return a->Score > b->Score;
    // On equal scores the earlier record stands higher, then the former rank decides.
    if (a->LastRecordedDate != b->LastRecordedDate) return a->LastRecordedDate < b->LastRecordedDate;
    return a->Rank < b->Rank;
  });
  for (int i = 0; i < TopInfos.Count(); ++i) TopInfos[i]->Rank = i + 1;
  myRecord->Rank = found ? found->Rank : MyRank;
}
