/*
 * Keeps a player's part in an abyss crack season on the user record, and that season's ranking on
 * a SeasonBoard. JoinAbyssCrack creates the record and quests that the counting and entry calls
 * then work on; stamina counting joins by itself, while the entry and quest calls use whatever is
 * already there. The running season is looked up from master data and the call's time, and
 * MasterID ties a record to its season.
 */
#include "server/calls/abyss_crack_season.h"

#include "core/record_copy.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/quest_records.h"
#include "data/player/rank_records.h"
#include "server/calls/cloud_call.h"
#include "server/calls/ranked_profile.h"

namespace {

constexpr const char* kBoardMode = "AbyssCrack";

// The entries a season gives every player at the start, before any stamina is spent.
int StartEntries(const MasterAbyssCrack& season) {
  // A missing setting, a value that is not a number and a negative number all give 0 entries.
  const Value entries = season.SettingParams.GetOr("StartEnterTicket", 0);
  return entries.IsNumber() ? std::max(entries.To<int>(), 0) : 0;
}

}  // namespace

Ref<MasterAbyssCrack> RunningAbyssCrack(DateTime now) {
  return FindRow(MasterTable::Instance().MasterAbyssCrack, [&](const MasterAbyssCrack& season) {
    return season.Enabled && IsWithinWindow(season.BeginDate, season.EndDate, now);
  });
}

void JoinAbyssCrack(CloudCall& call) {
  const Ref<MasterAbyssCrack> season = RunningAbyssCrack(call.now);
  if (!season) return;
  const Ref<UserInfo> user = call.user();
  const Ref<AbyssCrackInfo> old = user->CurAbyssCrack;
  // A second call in the same season stops here, so free entries and quests are not granted again.
  // A record with a default EndDate counts as not joined and is replaced.
  if (old && old->MasterID == season->ID && old->EndDate != DateTime()) return;
  const auto record = New<AbyssCrackInfo>();
  record->MasterID = season->ID;
  // The dates are copied once, at the join; a later change to the master row does not reach
  // players who already hold this season's record.
  record->DungeonEndDate = season->DungeonEndDate.ToServerTime();
  record->EndDate = season->EndDate.ToServerTime();
  record->EnterTicket = StartEntries(*season);
  // Tokens of an earlier season are not lost: the new season's first opening claims them by mail.
  record->SavedToken = old && old->EndDate != DateTime() ? std::max(old->Token, 0) : 0;
  user->CurAbyssCrack = record;
  user->CurAbyssCrackQuests.Clear();
  for (const int id : season->QuestIDs) {
    const Ref<MasterAbyssCrackQuest> row = MasterTable::Instance().MasterAbyssCrackQuest.GetOr(id);
    if (!row || !row->Enabled) continue;
    const auto quest = New<AbyssCrackQuestInfo>();
    quest->MasterAbyssCrackQuestID = row->ID;
    // The delay runs in hours from the season's start, not from the join: with StartDelay 24 the
    // quest opens a day after BeginDate, even for a late joiner.
    quest->StartedAt = ServerDateTime::FromServerTime(season->BeginDate.ToServerTime().AddHours(row->StartDelay));
    user->CurAbyssCrackQuests.Add(quest);
  }
}

void CountAbyssCrackStamina(CloudCall& call, int stamina) {
  if (stamina <= 0) return;
  JoinAbyssCrack(call);
  const Ref<AbyssCrackInfo> record = call.user()->CurAbyssCrack;
  const Ref<MasterAbyssCrack> season = RunningAbyssCrack(call.now);
  if (!season || !record || record->MasterID != season->ID || call.now > record->DungeonEndDate) return;
  // Adding as double keeps the sum from overflowing int before it is saturated.
  record->SpentStamina = SaturateToInt32(static_cast<double>(record->SpentStamina) + stamina);
}

void TakeAbyssCrackEntries(CloudCall& call, int count) {
  const Ref<AbyssCrackInfo> record = call.user()->CurAbyssCrack;
  // Counts below 1 must be refused: -3 would pass through std::min and add three tickets.
  call.Require(count >= 1 && record->GetRemainAbyssEnterCnt() >= count, "SHORTAGE_ABYSSENTERTICKET");
  // With 2 tickets and a count of 5, 2 come from tickets and 3 are booked as entries earned by
  // stamina.
  const int fromTickets = std::min(record->EnterTicket, count);
  record->EnterTicket -= fromTickets;
  record->EnterByStaminaCnt += count - fromTickets;
}

void CountAbyssCrackQuests(UserInfo& user, const std::string& checkType, int64_t amount, DateTime now) {
  if (amount <= 0) return;
  for (const Ref<AbyssCrackQuestInfo>& quest : user.CurAbyssCrackQuests) {
    const Ref<MasterAbyssCrackQuest> row = quest->GetMasterAbyssCrackQuest();
    if (!row || row->CheckType != checkType || quest->IsRewarded || now < quest->StartedAt.ToServerTime()) continue;
    // Repeatable quests count without a cap; others stop at Repeat, so 8 plus 5 with Repeat 10
    // gives 10.
    quest->Count = row->Repeatable ? quest->Count + amount : std::min<int64_t>(quest->Count + amount, row->Repeat);
  }
}

AbyssCrackBoard::AbyssCrackBoard(CloudCall& call, int season) : SeasonBoard(call, kBoardMode, season) {}

std::string AbyssCrackBoard::BoardName(int season) { return SeasonBoard::BoardName(kBoardMode, season); }

std::optional<RankEntry> AbyssCrackBoard::FindRecord(CloudCall& call, const std::string& recordId) {
  return SeasonBoard::FindRecord(call, kBoardMode, recordId, [](int season) {
    return bool(MasterTable::Instance().MasterAbyssCrack.GetOr(season));
  });
}

Ref<AbyssCrackRankRecord> AbyssCrackBoard::RecordOf(const UserInfo& user) const {
  if (const std::optional<RankEntry> entry = ranking.Find(user.objectId)) {
    return Util::RecordFrom<AbyssCrackRankRecord>(Shown(*entry));
  }
  // This record is not stored; it enters the ranking when passed to Keep.
  const auto record = New<AbyssCrackRankRecord>();
  record->MasterID = season;
  record->objectId = RecordId(season, user.objectId);
  StampRankedProfile(call_, user, *record);
  record->Rank = kUnranked;
  return record;
}

void AbyssCrackBoard::Keep(const UserInfo& user, const Ref<AbyssCrackRankRecord>& record,
                           const std::optional<Dict>& seed) {
  record->MasterID = season;
  record->objectId = RecordId(season, user.objectId);
  StampRankedProfile(call_, user, *record);
  record->BattleSeed = nullptr;
  // The dictionary is built before Put returns, so the new rank lands on the caller's record, not
  // in the written fields.
  record->Rank = Put(user.objectId, Util::ObjectToDic(record), static_cast<double>(record->HighestScore),
                     record->LastRecordedDate, seed);
}
