/*
 * Places the server's time within the guild-battle seasons and derives the guild's state from it.
 * WeekOf turns a season row into the record of one week, and both season lookups go through it. A
 * guild's stored battle time and match count only while their season and week equal the running
 * ones. GetGuildBattleState looks for such a match first and falls back to the week's request
 * period.
 */
#include "data/player/player_support.h"

namespace {

// The calendar week of `now`, numbered by how many weeks of the season have passed at `numberedAt`.
Ref<GuildBattleSeasonInfo> WeekOf(const Ref<MasterGuildBattleSeason>& season, DateTime now,
                                  std::optional<DateTime> numberedAt = {}) {
  const auto week = New<GuildBattleSeasonInfo>(season);
  week->BeginDate = Util::GetStartOfWeek(now.Date());
  week->EndDate = week->BeginDate.AddDays(7);
  const TimeSpan passed = numberedAt.value_or(week->EndDate) - season->BeginDate;
  // Rounding lets a season begin in the middle of a week: if its first week ends after 5 days, 5/7
  // rounds to 1, and the next week's 12/7 rounds to 2.
  week->SubSeason = ToInt32(RoundHalfEven(passed.TotalDays() / 7));
  return week;
}

bool IsThisWeek(int season, int subSeason) {
  // Between seasons there is no current week, so no stored season matches.
  const Ref<GuildBattleSeasonInfo> week = GuildInfo::GetGuildBattleSeasonInfo();
  return week && week->Season == season && week->SubSeason == subSeason;
}

}  // namespace

GuildBattleSeasonInfo::GuildBattleSeasonInfo(const Ref<MasterGuildBattleSeason>& season)
    : SeasonEndDate(season->EndDate),
      PrevSeasonEndDate(season->BeginDate),
      Season(season->Season),
      RewardGroupID(season->RewardGroupID),
      IndicatedSeason(season->IndicatedSeason),
      BattleGuildCnt(season->BattleGuildCnt),
      isPreSeason(season->IsPreSeason) {}

DateTime GuildBattleSeasonInfo::CalcReqEndDate() const {
  constexpr int kFriday = 5;
  // For a week that begins on Monday, day 1, this adds 4 days.
  return BeginDate.AddDays(kFriday - BeginDate.DayOfWeek());
}

std::string GuildBattleSeasonInfo::GetSeasonTitle(int prevSeason, const std::string& overrideKey) const {
  // The preseason title ignores both the override and the season offset.
  if (isPreSeason) return GetLocalStr("Title_GuildBattle_PreSeason");
  return FormatLocal(overrideKey.empty() ? "Form_GuildBattle_SeasonTitle" : overrideKey, IndicatedSeason - prevSeason);
}

Ref<MasterGuildBattleSeason> GuildBattleMatchRecord::GetSeasonData() const {
  return FindBy(Tables().MasterGuildBattleSeason, &MasterGuildBattleSeason::Season, Season);
}

Ref<GuildBattleSeasonInfo> GuildInfo::GetGuildBattleSeasonInfo() {
  const DateTime now = GetServerTime();
  const auto season = FindRow(Tables().MasterGuildBattleSeason,
                              [&](const auto& row) { return IsWithinWindow(row.BeginDate, row.EndDate, now); });
  return season ? WeekOf(season, now) : nullptr;
}

Ref<GuildBattleSeasonInfo> GuildInfo::GetLastEndGuildBattleSeasonInfo() {
  const DateTime now = GetServerTime();
  // Takes the last matching row, which is the latest ended season only while the table is in order
  // of time.
  const auto season = Tables().MasterGuildBattleSeason.FindLast([&](const auto& row) { return row->EndDate <= now; });
  // The dates are those of the present week, but the number is taken at the season's end, so a
  // season of 28 days gives 4.
  return season ? WeekOf(season, now, season->EndDate.ToServerTime()) : nullptr;
}

int GuildInfo::GetBattleTimeID() const { return IsThisWeek(Season, SubSeason) ? BattleTimeID : -1; }

Ref<GuildBattleMatchRecord> GuildInfo::GetMatchRecord() const {
  // A match left over from an earlier week is hidden here, which also keeps it out of
  // GetGuildBattleState.
  return MatchRecord && IsThisWeek(MatchRecord->Season, MatchRecord->SubSeason) ? MatchRecord : nullptr;
}

EGuildBattleState GuildInfo::GetGuildBattleState() const {
  using enum EGuildBattleState;
  const DateTime now = GetServerTime();
  if (const Ref<GuildBattleMatchRecord> match = GetMatchRecord()) {
    if (now < match->StartDate) return Ready;
    // A named winner ends the battle before its end date, and a passed end date gives Result even
    // without a winner.
    return now < match->EndDate && match->WinnerGuild.empty() ? Battle : Result;
  }
  const Ref<GuildBattleSeasonInfo> week = GetGuildBattleSeasonInfo();
  // Without a match, the guild may request one until the week's request deadline; after that, or
  // between seasons, it waits.
  return week && IsWithinWindow(week->BeginDate, week->CalcReqEndDate(), now) ? Request : WaitNext;
}
