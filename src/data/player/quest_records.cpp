/*
 * Joins the player's saved quest counters with the master tables to tell which quests are finished
 * and which rewards can be taken. The running quests look up their master row by id and share one
 * test of the count against Repeat. The day event works on whole lists of rows instead: it narrows
 * them to the days that have begun by server time, then counts those finished but not yet
 * rewarded.
 */
#include "data/player/player_support.h"

namespace {

bool IsReached(const Ref<MasterQuest>& quest, int64_t count) { return quest && count >= quest->Repeat; }

// Day 1 is the first 24 hours.
bool HasDayBegun(DateTime start, int day) { return (GetServerTime() - start).TotalDays() >= day - 1; }

}  // namespace

Ref<MasterQuest> UserQuestInfo::GetMasterQuest() const { return Tables().MasterQuest.GetOr(MasterQuestID); }

bool UserQuestInfo::IsRewardable(const Ref<UserInfo>& user) const {
  const Ref<MasterQuest> quest = GetMasterQuest();
  // IsReached has to stay first, because it is also the null check that lets PrevQuest be read.
  // Every previous quest must have its bit set in the history; a quest with no previous ones
  // passes that test.
  return IsReached(quest, Count) && !Rewarded && user->GetMembershipCount() >= MembershipCount &&
         quest->PrevQuest.All([&](int id) { return UserInfo::CheckBitArray(user->FinishedQuestHistory, id); });
}

Ref<MasterGuideQuest> UserGuideQuestInfo::GetMasterQuest() const {
  const auto& quests = Tables().MasterGuideQuest;
  return quests.HasIndex(MasterQuestID) ? FindByID(quests, MasterQuestID) : nullptr;
}

bool UserGuideQuestInfo::IsRewardable(const Ref<UserInfo>&) const {
  return IsReached(GetMasterQuest(), Count) && !Rewarded;
}

Ref<MasterSeasonPassQuest> SeasonPassQuestInfo::GetMasterSeasonPassQuest() const {
  return FindByID(Tables().MasterSeasonPassQuest, MasterSeasonPassQuestID);
}

bool SeasonPassQuestInfo::IsFinished() const { return IsReached(GetMasterSeasonPassQuest(), Count); }

Ref<MasterAbyssCrackQuest> AbyssCrackQuestInfo::GetMasterAbyssCrackQuest() const {
  return FindByID(Tables().MasterAbyssCrackQuest, MasterAbyssCrackQuestID);
}

bool AbyssCrackQuestInfo::IsFinished() const { return IsReached(GetMasterAbyssCrackQuest(), Count); }

Ref<DayProgressEventInfo> DayProgressEventInfo::GetDayProgressInfoByType(const Ref<UserInfo>& user,
                                                                         const std::string& type) {
  return user->GetDayProgressInfo(type);
}

Ref<MasterDayProgressEvent> DayProgressEventInfo::GetMasterEvent() const {
  return FindByID(Tables().MasterDayProgressEvent, MasterEventID);
}

List<Ref<MasterDayProgressQuest>> DayProgressEventInfo::GetAllQuests() const {
  const Ref<MasterDayProgressEvent> event = GetMasterEvent();
  return event ? event->GetAllQuests() : List<Ref<MasterDayProgressQuest>>();
}

// A type such as Day3 is parsed from its fourth character and opens once 2 full days have passed
// since StartDate. Quests whose type lacks the prefix are open at once.
List<Ref<MasterDayProgressQuest>> DayProgressEventInfo::GetEnabledQuests() const {
  constexpr std::string_view kDay = "Day";
  List<std::string> closedDays;  // Day types already found not begun: their later quests are not parsed again.
  return RowsWhere(GetAllQuests(), [&](const MasterDayProgressQuest& quest) {
    if (!quest.Type.starts_with(kDay)) return true;
    if (closedDays.Contains(quest.Type)) return false;
    if (HasDayBegun(StartDate, Text::ParseInt(quest.Type.substr(kDay.size())))) return true;
    closedDays.Add(quest.Type);
    return false;
  });
}

int DayProgressEventInfo::GetFinishedQuestCount() const { return GetFinishedQuestCount(GetEnabledQuests()); }

int DayProgressEventInfo::GetFinishedQuestCount(const List<Ref<MasterDayProgressQuest>>& quests) const {
  const List<int> rewarded = Util::ConvertBitArray(RewardedHistory);
  Dict progress = Progress;
  // AccScore is the sum of the scores of the given quests that are already rewarded, so taking one
  // reward can finish a quest that is keyed on AccScore. It must be set before the count below
  // reads it.
  progress.Set("AccScore", RowsWithIDs(quests, rewarded).Sum(&MasterDayProgressQuest::Score));
  return quests.Count([&](const Ref<MasterDayProgressQuest>& quest) {
    // A key without progress counts as 0, and a rewarded quest is left out however high its count
    // is.
    const Value count = progress.GetOr(quest->Key());
    return !rewarded.Contains(quest->ID) && (count.IsNone() ? 0 : count.To<int64_t>()) >= quest->Repeat;
  });
}

int DayProgressEventInfo::GetFinishedQuestCount(int day) const {
  // Without this test, progress already saved for a day that has not begun would be counted.
  if (!HasDayBegun(StartDate, day)) return 0;
  const std::string type = Format("Day{0}", day);
  return GetFinishedQuestCount(RowsWhere(GetAllQuests(), [&](const auto& quest) { return quest.Type == type; }));
}
