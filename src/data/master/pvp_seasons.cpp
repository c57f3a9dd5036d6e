/*
 * Derives the two-week season cycle from a date and tells which phase of it a moment falls in. At
 * builds a new season object, which does not follow the clock afterwards, so a caller must ask
 * again once the next season starts.
 */
#include "data/master/pvp_seasons.h"

#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"

Ref<PvPSeasonInfo> PvPSeasonInfo::At(DateTime now) {
  auto season = New<PvPSeasonInfo>();
  // Goes back to Monday: DayOfWeek counts from Sunday as 0, so Monday (1) goes back 0 days and
  // Sunday 6.
  const DateTime weekStart = now.Date().AddDays(-((now.DayOfWeek() + 6) % 7));
  const DateTime first = MasterTable::Const()->PvPFirstSeasonBeginDate.ToServerTime();
  const TimeSpan span = weekStart - first;
  if (span.TotalSeconds() < 0) {
    // Equal dates make an empty play week, so no time counts as within the season, and Season
    // keeps its -1.
    season->BeginDate = season->EndDate = DateTime(2000, 1, 1);
    return season;
  }
  // A first date that is not a Monday still works by the parity of the whole weeks since it.
  const int days = span.Days();
  // At 21 days, 21 / 7 = 3 is odd, so this is a closing week: the play week began 7 days earlier
  // and Season is 21 / 14 = 1.
  season->BeginDate = (days / 7) % 2 == 0 ? weekStart : weekStart.AddDays(-7);
  season->EndDate = season->BeginDate.AddDays(7);
  season->Season = days / 14;
  return season;
}

DateTime PvPSeasonInfo::GetRealEndDate() const {
  return EndDate.AddMinutes(MasterTable::Const()->RankClaimRewardWaitTimeMinute);
}

DateTime PvPSeasonInfo::GetNextSeasonStartDate() const { return EndDate.AddDays(7); }

bool PvPSeasonInfo::IsDuaringSeason() const {
  const DateTime now = Util::GetServerTime();
  return BeginDate <= now && now < EndDate;
}

PvPSeasonState SeasonStateAt(const PvPSeasonInfo& season, DateTime now) {
  // The phases are tested in order of time. A time before BeginDate, or from the next season's
  // start on, matches none and is Invalid.
  if (season.BeginDate <= now && now < season.EndDate) return PvPSeasonState::DuringSeason;
  if (season.EndDate <= now && now < season.GetRealEndDate()) return PvPSeasonState::Calculating;
  if (season.GetRealEndDate() <= now && now < season.GetNextSeasonStartDate()) return PvPSeasonState::WaitNextSeason;
  return PvPSeasonState::Invalid;
}
