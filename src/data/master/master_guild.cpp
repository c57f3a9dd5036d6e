/*
 * Moves a guild quest's written dates into the current year and composes its title and
 * description, with the title's step derived from the guild's progress against the goal.
 */
#include "data/master/master_guild.h"

#include "data/master/const_value.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

namespace {

// A date written for 2021 recurs every year; one written for 2022 lies in the year after.
DateTime YearlyQuestDate(DateTime written, DateTime now) {
  // In 2024, a date written for 2021 becomes 2024 and one written for 2022 becomes 2025.
  constexpr int kWrittenYear = 2021;
  return DateTime(now.Year() + written.Year() - kWrittenYear, written.Month(), written.Day());
}

}  // namespace

DateTime MasterGuildQuest::GetBeginDate(DateTime serverTime) const { return YearlyQuestDate(BeginDate, serverTime); }

DateTime MasterGuildQuest::GetEndDate(DateTime serverTime) const { return YearlyQuestDate(EndDate, serverTime); }

bool MasterGuildQuest::IsByElement() const {
  return Text::EqualsIgnoreCase(Param.GetOr("ByElement").ToString(), "true");
}

std::string MasterGuildQuest::GetName(const Ref<GuildQuestInfo>& guildQuest) const {
  // Without a quest record the title is that of zero progress.
  if (!guildQuest) return GetName(int64_t{0});
  return GetName(IsByElement() ? guildQuest->GetMinProgress() : guildQuest->GetProgress(0));
}

std::string MasterGuildQuest::GetName(int64_t value) const {
  const double ratio = static_cast<double>(value) / static_cast<double>(Repeat);
  const List<double> overachieving = MasterTable::Const()->GuildQuestOverachieving;
  int goalsReached = ratio >= 1 ? 1 : 0;
  // Thresholds must ascend, as the loop stops at the first one not reached. With a goal of 100 and
  // thresholds 1.5 and 2, progress 160 passes the goal and one threshold, so the title shows step
  // 3.
  for (int i = 0; i < overachieving.Count() && ratio >= overachieving[i]; ++i) goalsReached = i + 2;
  return FormatLocal("GUILD_QUEST_TITLE_WITH_STEP", MasterData::GetName(), goalsReached + 1);
}

std::string MasterGuildQuest::GetDesc() const { return Format(MasterData::GetDesc(), Format("{0:#,##0}", Repeat)); }
