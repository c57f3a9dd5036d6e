/*
 * Answers questions about the player's event progress: which master rows apply, which rewards are
 * still open, and how many draws or tokens remain. The records hold counts and IDs, and their
 * methods join these with the master tables and, where time matters, the server's clock at the
 * moment of the call. Attendance and social events treat a missing master row as nothing to give,
 * while several draw and dice methods need their rows to exist.
 */
#include "data/player/player_support.h"

List<Ref<MasterAttendance>> DailyAttendanceInfo::GetMasterAttendances() const {
  const int type = AttendanceType < 0 ? MasterTable::Const()->DailyAttendanceTypeID : AttendanceType;
  return RowsWhere(Tables().MasterAttendance, [&](const MasterAttendance& day) { return day.TypeID == type; });
}

Ref<MasterEventAttendance> EventAttendanceInfo::GetMasterEvent() const {
  return FindByID(Tables().MasterEventAttendance, MasterID);
}

bool EventAttendanceInfo::IsActive() const {
  const Ref<MasterEventAttendance> event = GetMasterEvent();
  // An event also stops being active before its end date, once every reward has been taken.
  return event && GetServerTime() < EndDate && RewardedDays.Count() < event->Rewards.Count();
}

int EventAttendanceInfo::RemainRewardCount() const {
  const Ref<MasterEventAttendance> event = GetMasterEvent();
  if (!event || EndDate <= GetServerTime()) return 0;
  // Attendance beyond the last reward earns nothing: 9 days attended with 7 rewards and 5 taken
  // leaves 2.
  return std::min(AttendanceCnt, event->Rewards.Count()) - RewardedDays.Count();
}

bool EventAttendanceInfo::RemainReward() const { return RemainRewardCount() > 0; }

Ref<MasterSocialEvent> SocialEventInfo::GetMasterSocialEvent() const {
  return FindByID(Tables().MasterSocialEvent, MasterSocialEventID);
}

bool SocialEventInfo::AllRewarded() const {
  const Ref<MasterSocialEvent> event = GetMasterSocialEvent();
  return event && event->Goals.All([&](int goal) { return Rewarded.Contains(goal); });
}

int SocialEventInfo::GetProgress(int goal) const { return NumberUnder(EventProgress, goal); }

// Days run from the start time, not from midnight: 30 hours in gives 1.25 + 1, which is day 2.
int UserEventGacha::GetDay() const { return FloorToInt((GetServerTime() - StartDate).TotalDays() + 1); }

int UserEventGacha::GetChapterNumber(const Ref<UserInfo>& user) const {
  const int dungeonID = user->GetLastClearOutpostDungeonID(0);
  const Ref<MasterOutpost> outpost = Tables().MasterOutpost[Tables().MasterOutpostDungeon[dungeonID]->OutpostID];
  // A chapter counts only when its last dungeon is cleared; partway through chapter 5 the result
  // is 4.
  return outpost->ChapterNumber - (dungeonID == outpost->Dungeons.Last() ? 0 : 1);
}

int UserEventGacha::GetRemainCount(const Ref<UserInfo>& user) const {
  // Both conditions must hold, so the smaller one decides. On day 3 with 2 chapters cleared,
  // counts of 5, 5, 5 open 10 draws, and 4 used leave 6.
  return GachaCount.Take(std::min(GetDay(), GetChapterNumber(user))).Sum() - UseCount;
}

Ref<MasterSelectionGachaExtraInfo> SelectionGachaInfo::GetMasterData() const {
  return FindByID(Tables().MasterSelectionGachaExtraInfo, Extra);
}

int DailyTokenEventInfoBase::RemainToken() const { return std::max(Token - UsedToken, 0); }

int DailyTokenEventInfoBase::RemainStaminaForGetToken() const {
  // Measures the distance to the next token: with 2 gained at 10 stamina each and 25 spent, 5
  // remain.
  return std::max((GainedTokenByStamina + 1) * TokenPerStamina - SpentStamina, 0);
}

List<Ref<GeneralReward>> DiceHistoryInfo::GetRewards() const {
  if (Rewards.empty()) return {};
  return ParseJson(Rewards).AsList().Select(
      [](const Value& reward) { return New<GeneralReward>(Util::JsonDataToDic(reward)); });
}

int DiceHistoryInfo::GetMoveCnt() const {
  if (DiceResult.Count() < 2) return 0;
  // Equal dice count double, so 3 and 3 move 12 steps.
  const int rolled = (DiceResult[0] + DiceResult[1]) * (DiceResult[0] == DiceResult[1] ? 2 : 1);
  return rolled + TileHistory.Sum([](int id) {
    const Ref<MasterZuduZoredeTile> tile = RequireByID(Tables().MasterZuduZoredeTile, id);
    // Untyped tiles and the start tile add no steps of their own.
    return tile->Type.empty() || tile->Type == "Start" ? 0 : tile->Value;
  });
}

Ref<MasterZuduZorede> ZuduZoredeEventInfo::GetMasterData() const {
  return FindByID(Tables().MasterZuduZorede, MasterID);
}

List<Ref<MasterZuduZoredeTile>> ZuduZoredeEventInfo::GetTiles() const {
  const int tileType = GetMasterData()->TileType;
  return RowsWhere(Tables().MasterZuduZoredeTile, [&](const auto& tile) { return tile.DataType == tileType; });
}

int ZuduZoredeEventInfo::GetCurTileIdx() const {
  if (DiceHistory.Empty()) return 0;
  // The player stands where the last roll ended; an unknown tile falls back to index 0.
  const Ref<MasterZuduZoredeTile> tile = FindByID(GetTiles(), DiceHistory.Last()->TileHistory.Last());
  return tile ? tile->Idx : 0;
}
