/*
 * Decides whether the season's token stands on the map, which notices it lights and what its
 * countdown shows. UpdateUserData works all of this out from the player's current record and
 * starts UpdateTimer, which then ticks once a second. Both share the stored user, which the timer
 * reads afresh on each tick.
 */
#include "features/modes/abysscrack/abyss_crack_menu.h"

#include "data/client/rankings/abyss_crack_season.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "ui/framework/rewards/tooltip.h"

void AbyssCrackToken::OnCreate() {
  GameContentToken::OnCreate();
  if (timer) timer->SetActive(false);
}

// Back on the map after the season: the countdown's first tick hides the label. During the season the world map's
// update starts it.
void AbyssCrackToken::OnEnable() {
  GameContentToken::OnEnable();
  if (!timer || !timer->IsActive() || !user || !user->CurAbyssCrack) return;
  if (user->CurAbyssCrack->EndDate >= Util::GetServerTime()) return;
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void AbyssCrackToken::UpdateUserData(const Ref<UserInfo>& player) {
  GameContentToken::UpdateUserData(player);
  user = player;
  const DateTime now = Util::GetServerTime();
  const Ref<AbyssCrackInfo> record = player ? player->CurAbyssCrack : nullptr;
  // The token goes when no season runs, when the player has no record, or after the record's
  // EndDate.
  if (!AbyssCrackRanks::RunningSeason() || !record || record->EndDate < now) {
    SetActive(false);
    return;
  }
  SetActive(true);
  // Quests and entries matter only while the dungeon is open; the shop and the rank reward can
  // still light the icon afterwards.
  const bool open = now <= record->DungeonEndDate;
  const bool quest = open && AbyssFinishedQuests(*player) > 0;
  const bool ticket = open && record->GetRemainAbyssEnterCnt() > 0;
  // A record whose season row is gone has nothing on sale.
  const Ref<MasterAbyssCrack> season = record->GetMasterData();
  const bool shop = season && season->RemainBuyableItem(player);
  const Ref<AbyssCrackRankRecord> ranked = player->LastAbyssCrackRecord;
  // The matching MasterID keeps an unclaimed reward of another season from lighting the notice.
  const bool reward =
      record->GetCalcEndDate() < now && ranked && ranked->MasterID == record->MasterID && !ranked->RewardTaken;
  if (remainRewardNoti) remainRewardNoti->SetActive(reward);
  if (notiIcon) notiIcon->SetActive(!IsLocked() && (quest || ticket || shop || reward));
  if (!timer) return;
  timer->SetActive(!IsLocked());
  // Restarting replaces the countdown already running, so repeated updates do not stack them.
  if (timer->GetNode()->IsActiveInScene()) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

Routine AbyssCrackToken::UpdateTimer() {
  while (user && user->CurAbyssCrack) {
    const DateTime now = Util::GetServerTime();
    const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
    // With the dungeon ending on day 10 and the season on day 12, day 9 counts down to 10 and day
    // 11 to 12.
    const DateTime target = record->DungeonEndDate > now ? record->DungeonEndDate : record->EndDate;
    if (target - now <= TimeSpan()) break;
    timer->SetText(ClientUtil::GetRemainTimeStr(target - now, false, false));
    co_await Seconds(1);
  }
  timer->SetActive(false);
}
