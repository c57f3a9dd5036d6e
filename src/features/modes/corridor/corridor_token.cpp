/*
 * Shows the corridor's token on the map while a season runs and the player has a season record,
 * with a mark once the dungeon may be entered. UpdateUserData decides this at each update and
 * starts the countdown routine.
 */
#include "features/modes/corridor/corridor_menu.h"

#include "data/master/master_corridor.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "ui/framework/rewards/tooltip.h"

void CorridorDungeonToken::OnCreate() {
  GameContentToken::OnCreate();
  if (timer) timer->SetActive(false);
}

void CorridorDungeonToken::UpdateUserData(const Ref<UserInfo>& player) {
  user = player;
  GameContentToken::UpdateUserData(player);
  const DateTime now = Util::GetServerTime();
  const bool running = MasterTable::Instance().MasterCorridor.Any([&](const Ref<MasterCorridor>& season) {
    return season && IsWithinWindow(season->BeginDate, season->EndDate, now);
  });
  if (!running || !player || !CorridorSeasonOf(player)) {
    SetActive(false);
    return;
  }
  SetActive(true);
  if (newNoti) newNoti->SetActive(player->CurCorridorDungeonInfo->DungeonEnterableDate <= now && !IsLocked());
  if (!timer) return;
  timer->SetActive(!IsLocked());
  // The routine is restarted under its name, so repeated updates do not pile up countdowns.
  if (timer->GetNode()->IsActiveInScene()) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

Routine CorridorDungeonToken::UpdateTimer() {
  const Ref<MasterCorridor> season = CorridorSeasonOf(user);
  while (season) {
    const DateTime now = Util::GetServerTime();
    // Counts to the dungeon's end first, then to the season's. If these fall on Sunday and Monday
    // noon, Saturday noon shows one day, and so does Sunday noon.
    const DateTime end = season->DungeonEndDate.ToServerTime() > now ? season->DungeonEndDate.ToServerTime()
                                                                     : season->EndDate.ToServerTime();
    if (end - now <= TimeSpan()) break;
    timer->SetText(ClientUtil::GetRemainTimeStr(end - now, false, false));
    co_await Seconds(1);
  }
  timer->SetActive(false);
}
