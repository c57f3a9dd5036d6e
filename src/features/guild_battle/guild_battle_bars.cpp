// The guild battle's screen: its bars over the map.
#include "base/culture_dates.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "core/time_text.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/user_info.h"
#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_hud.h"
#include "features/guild_battle/guild_battle_viewers.h"
#include "platform/widgets/label.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

using GuildBattleRules::ParseDate;

// Minutes from the battle's start at which each boss rises, in order of appearance. A missing or
// malformed setting gives an empty list, which UpdateBossAppearTimer takes to mean that no boss is
// left to come.
List<int> BossTimes() {
  List<int> minutes;
  const Value times = MasterTable::Instance().GetGBConstValue("BossAppearTimes");
  if (!times.IsList()) return minutes;
  for (const Value& entry : times.AsList()) minutes.Add(entry.To<int>());
  return minutes;
}

// The sign is dropped, so a moment just passed counts upwards: 5 seconds late reads 00:00:05.
// Hours are not wrapped into days: 3725 seconds give 01:02:05, and 90000 give 25:00:00.
std::string HoursMinutesSeconds(TimeSpan left) {
  const int64_t seconds = std::abs(static_cast<int64_t>(left.TotalSeconds()));
  return Format("{0:D2}:{1:D2}:{2:D2}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

}  // namespace

// Needs guildInfos filled beforehand, since their count picks the bar: the two entries of
// BuildGuildInfos pick topBar_2Guild. Until this has run, curTopBar is null and score and kill log
// updates are skipped.
void GuildBattle::InitBars(const GuildBattleState& battle) {
  topBar_2Guild->SetActive(false);
  topBar_3Guild->SetActive(false);
  curTopBar = guildInfos.Count() < 3 ? topBar_2Guild : topBar_3Guild;
  curTopBar->Init(user, guildInfos);
  curTopBar->ActivateKillLog(!resultShown);
  contributionViewer->father = this;
  UpdateKillLogs(battle);
  UpdateRemainArtifact(battle);
  RestartRoutine(UpdateBossAppearTimer(), "UpdateBossAppearTimer");
}

void GuildBattle::UpdateScores(const GuildBattleState& battle) {
  // The list follows the order of guildInfos: with 120 points for the player's guild and 90 for
  // the other, it is {90, 120}.
  if (curTopBar) curTopBar->UpdateBattleScore(battle.Score, {battle.otherGuildScore, battle.Score});
}

// The added entry itself is not used; the bar is given the room's whole log again.
void GuildBattle::KillLogsOnOnAdd(const Ref<KillLog>&, int) { UpdateKillLogs(*State()); }

void GuildBattle::UpdateKillLogs(const GuildBattleState& battle) {
  if (!curTopBar) return;
  // Applied on every update, so that a duel logged after the end does not bring the log back over
  // the result.
  curTopBar->ActivateKillLog(!resultShown);
  curTopBar->UpdateKillLogs(battle.killLogs, outerTilePointer);
}

// Counts one more piece on each call, so it must be called once for each artifact gained: the ids
// 7, 7, 9 leave two entries, with counts 2 and 1. A repeated call for the same piece would inflate
// the count.
void GuildBattle::OnArtifactAdded(int artifactId) {
  artiList->SetActive(!resultShown);
  const int index =
      artifactInfos.FindIndex([&](const Ref<GuildBattleArtifactInfo>& info) { return info->MasterID == artifactId; });
  if (index >= 0) {
    artifactInfos[index]->Count += 1;
  } else {
    const auto info = New<GuildBattleArtifactInfo>();
    info->MasterID = artifactId;
    info->Count = 1;
    artifactInfos.Add(info);
  }
  artiList->Apply(artifactInfos, user, this);
  // The arrows at the view's edge keep clear of the list.
  for (const Handle<UIListItem_GuildBattleArtifact>& row : artiList->GetAllItems<UIListItem_GuildBattleArtifact>()) {
    outerTilePointer->AddNonOverlapWidget(row->background);
  }
}

void GuildBattle::UpdateRemainArtifact(const GuildBattleState& battle) {
  LBRemainArtifact->SetText(ToText(battle.RemainArtifactCnt));
  if (remainArtifactTooltip) {
    remainArtifactTooltip->SetDesc(
        Format(ClientUtil::GetLocalStr("GB_REMAIN_ARTIFACT_TOOLTIP_CODE"), battle.RemainArtifactCnt));
  }
}

// Counts down to the next boss, once a second, until all have come, the battle's end is reached or
// the screen closes. If none is left at the start, it writes the closing text and never enters the
// loop.
Routine GuildBattle::UpdateBossAppearTimer() {
  const List<int> times = BossTimes();
  const Ref<GuildBattleState> first = State();
  if (first->BossAppearCnt >= times.Count()) {
    LBBossAppearTimer->SetText(ClientUtil::GetLocalStr("GB_BOSS_APPEAR_END"));
    SetBossTimerTooltip(*first);
    co_return;
  }
  const DateTime end = ParseDate(first->EndDate);
  while (!sceneClosed) {
    // Read again on every pass, because the room raises BossAppearCnt as bosses come, which moves
    // the countdown to the next entry.
    const Ref<GuildBattleState> battle = State();
    if (Util::GetServerTime() >= end || battle->BossAppearCnt >= times.Count()) break;
    // The check above keeps the index in range. With times {10, 20} and one boss already here, the
    // target is StartDate plus 20 minutes.
    const DateTime next = ParseDate(battle->StartDate).AddMinutes(times[battle->BossAppearCnt]);
    LBBossAppearTimer->SetText(HoursMinutesSeconds(next - Util::GetServerTime()));
    co_await RealSeconds(1);
    SetBossTimerTooltip(*State());
  }
  const Ref<GuildBattleState> last = State();
  // The loop may also have ended by time with bosses still to come, so the count is checked again
  // before the closing text is set.
  if (last->BossAppearCnt >= times.Count()) LBBossAppearTimer->SetText(ClientUtil::GetLocalStr("GB_BOSS_APPEAR_END"));
  SetBossTimerTooltip(*last);
}

void GuildBattle::SetBossTimerTooltip(const GuildBattleState& battle) {
  if (battle.StartDate.empty() || !bossAppearTooltip) return;
  const List<int> times = BossTimes();
  const DateTime start = ParseDate(battle.StartDate);
  List<std::string> bosses;
  // Counts from 1 to match the numbers shown, hence times[i - 1]. With one boss already here, 1 is
  // grey, 2 gold and 3 white.
  for (int i = 1; i <= times.Count(); ++i) {
    // Those that came in grey, the next in gold, the later ones in white.
    const char* colour = i <= battle.BossAppearCnt ? "999999" : i == battle.BossAppearCnt + 1 ? "FFCC77" : "FFFFFF";
    // The room's date text read as a date is the device's wall time, whenever the server's clock was last heard.
    const DateTime at = start.AddMinutes(times[i - 1]) - Util::TimeZoneOffset();
    bosses.Add(Format("[{0}]{1} - {2}[-]", colour, Format(ClientUtil::GetLocalStr("GB_BOSS_TIME_TOOLTIP"), i),
                      GeneralDateText(at, ClientUtil::GetLocalStr("CULTURE_CODE"))));
  }
  List<std::string> drops;
  for (const Ref<MasterGuildBattleArtifact>& artifact : MasterTable::Instance().MasterGuildBattleArtifact) {
    if (!artifact->OnlyBoss) continue;
    // The stored counts are of bosses before this one, so the number shown is one higher: 2 reads
    // as boss 3. A negative minimum means no lower limit and reads as boss 1, the same as 0.
    const std::string from = Format(ClientUtil::GetLocalStr("GB_BOSS_TIME_TOOLTIP"),
                                    artifact->MinBossCnt < 0 ? 1 : artifact->MinBossCnt + 1);
    // A maximum of 9999 or more stands for no upper limit and leaves the right side of the range
    // blank; a maximum of 4 reads as boss 5.
    const std::string to = artifact->MaxBossCnt < 9999
                               ? Format(ClientUtil::GetLocalStr("GB_BOSS_TIME_TOOLTIP"), artifact->MaxBossCnt + 1)
                               : "";
    drops.Add(from + " ~ " + to + " : " + artifact->GetName() + " (" +
              Format(ClientUtil::GetLocalStr("GB_POINT"), artifact->TilePoint) + ")");
  }
  bossAppearTooltip->SetDesc(
      Format(ClientUtil::GetLocalStr("GB_BOSS_TIME_TOOLTIP_CODE"), Text::Join(bosses, "\n"), Text::Join(drops, "\n")));
}
