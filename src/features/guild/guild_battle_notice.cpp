/*
 * Picks which countdown of the guild battle applies, drives the balloon that shows it, and reads
 * back the action counts noted on the device. PhaseAt gives a text key and an end time; Start and
 * Step then measure that end against server time. Separately, GuildBattleActionCache parses a JSON
 * note stored under ActionsKey and works out the actions left at a given moment.
 */
#include "features/guild/guild_battle_notice.h"

#include "base/json.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "core/server_date_time.h"
#include "core/time_text.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/guild/guild_permission.h"
#include "platform/device/preferences.h"
#include "platform/widgets/label.h"

bool GuildBattleNotice::IsOpenFor(const UserInfo& user) {
  const Ref<OpenCondition> row = MasterTable::Instance().OpenCondition.Find(
      [](const Ref<OpenCondition>& condition) { return condition->GameMod == "GuildBattle"; });
  return user.CheckOpen(row);
}

std::optional<GuildBattleNotice::Phase> GuildBattleNotice::PhaseAt(const Ref<UserInfo>& user, DateTime now, bool home) {
  if (!user || !user->GuildInfo) return std::nullopt;
  const GuildInfo& guild = *user->GuildInfo;
  const Ref<GuildBattleSeasonInfo> week = GuildInfo::GetGuildBattleSeasonInfo();
  // The window includes its first moment and excludes its last.
  if (!week || now < week->BeginDate || now >= week->EndDate) return std::nullopt;
  // Once there is a match, it alone decides, and the request phase below is not reached. For a
  // match from 20:00 to 21:00, 19:59 counts down to 20:00, and 20:00 up to and including 21:00
  // counts down to 21:00. A winner entered at 20:40 ends the notice from then on.
  if (const Ref<GuildBattleMatchRecord> match = guild.GetMatchRecord()) {
    if (now < match->StartDate) return Phase{"Label_GuildBattle_Start_RemainTime", match->StartDate, Tint::Normal};
    if (now <= match->EndDate && match->WinnerGuild.empty())
      return Phase{"Label_GuildBattle_Playing", match->EndDate, Tint::Warning};
    return std::nullopt;
  }
  const DateTime requestEnd = week->CalcReqEndDate();
  // With `home` false, a guild without a match has no phase at all.
  if (home && GuildPermissionChecker::Check("GuildBattleRequest", user) && now < requestEnd &&
      guild.GetBattleTimeID() == -1) {
    return Phase{"Label_GuildBattle_CanRequest_RemainTime", requestEnd, Tint::White};
  }
  return std::nullopt;
}

std::string GuildBattleNotice::DeckKey(int season, int subSeason) {
  return Format("GuildBattleBS_{0}_{1}", season, subSeason);
}

std::string GuildBattleNotice::ActionsKey(int season, int subSeason) {
  // Season 3 and week 2 give "GuildBattleAC_3_2". Read looks its note up by this key, so with
  // another pattern it would miss notes already stored.
  return Format("GuildBattleAC_{0}_{1}", season, subSeason);
}

bool GuildBattleNotice::Start(const Handle<Label>& balloon, DateTime end) {
  const bool due = Util::GetServerTime() < end;
  balloon->GetNode()->SetActive(due);
  return due;
}

bool GuildBattleNotice::Step(const Handle<Label>& balloon, const std::string& format, DateTime end) {
  // Taken once, so the check and the text shown use the same moment. Zero counts as over, as it
  // does in Start.
  const TimeSpan left = end - Util::GetServerTime();
  if (left <= TimeSpan{}) {
    balloon->GetNode()->SetActive(false);
    return false;
  }
  // `format` is the text itself, so `Phase::timerStrKey` has to be looked up before it is passed
  // in.
  balloon->SetText(Format(format, ClientUtil::GetRemainTimeStr(left, false, false)));
  return true;
}

void GuildBattleActionCache::Read(const GuildBattleMatchRecord& match) {
  // Replaced even when nothing is stored. The counts may then still be those of an earlier read,
  // so test `dataStr` before relying on them.
  dataStr = Preferences::GetString(GuildBattleNotice::ActionsKey(match.Season, match.SubSeason));
  if (dataStr.empty()) return;
  const Value noted = ParseJson(dataStr);
  if (!noted.IsMap()) return dataStr.clear();  // an unreadable note is no note
  const Dict& values = noted.AsMap();
  const auto number = [&](const char* key) { return values.GetOr(key).To<int>(); };
  usedActionCount = number("UsedActionCount");
  maxActionCount = number("MaxActionCount");
  discardedActionCount = number("DiscardedActionCount");
  startActionCount = number("StartActionCount");
  recoverActionCountSec = number("RecoverActionCountSec");
  startDate = ServerDateTime::FromValue(values.GetOr("StartDate")).ToServerTime();
  // Keeps the shortened end and not the note's own `EndDate`, so this field does not tell when the
  // battle is over.
  staminaEndDate = GuildBattleRules::RegenEnd(ServerDateTime::FromValue(values.GetOr("EndDate")).ToServerTime());
}

int GuildBattleActionCache::ActionsLeft(DateTime now) const {
  // Worked out afresh for `now` without changing the cache, so it can be asked repeatedly as time
  // passes. Actions used since the last Read are not counted.
  return GuildBattleRules::GetActionCount(startDate, staminaEndDate, startActionCount, maxActionCount, usedActionCount,
                                          discardedActionCount, recoverActionCountSec, now);
}
