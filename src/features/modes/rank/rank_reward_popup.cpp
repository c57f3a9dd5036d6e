/*
 * Fills the list of reward brackets and decides when the map's token and its badge show. For the
 * token, UpdateUserData settles visibility first, then fetches the player's record, and the reply
 * goes through UpdateNoti to WantsNoti, which weighs the record against the event's times.
 */
#include "features/modes/rank/rank_reward_popup.h"

#include "core/server_clock.h"
#include "data/client/rankings/rank_event_cache.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/player/rank_event_records.h"
#include "data/player/user_info.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/widget.h"
#include "ui/framework/display/rank_reward_row.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/screen.h"

namespace {
constexpr float kBoxPadding = 36;
}  // namespace

void RankRewardPopup::Init(const Ref<MasterRank>& event, int myRank, ERankViewState state) {
  if (!event) return;
  rewardList->Apply(event->RewardInfo);
  const List<Handle<ListItemRankReward>> rows = rewardList->GetAllItems<ListItemRankReward>();
  for (const Handle<ListItemRankReward>& row : rows) row->UpdateRankInfo(event, myRank, state);
  // Five rows with cells 80 high give 5 * 80 + 36 = 436; a fraction in the cell height is cut off.
  if (box) box->SetHeight(static_cast<float>(rows.Count() * static_cast<int>(grid->cellHeight)) + kBoxPadding);
}

// ---- The map's token ----

bool RankToken::WantsNoti(const MasterRank& event, const FiddleRankUserInfo* mine, DateTime now) {
  if (!mine) return false;
  // Claiming starts strictly after the wait: a close at 12:00 with a wait of 30 minutes lights the
  // badge only past 12:30.
  const DateTime settled =
      event.CloseTime.ToServerTime().AddMinutes(MasterTable::Const()->RankClaimRewardWaitTimeMinute);
  // A score of 0 still counts as having a reward to claim; a negative one does not.
  const bool claimable = now > settled && !mine->RewardTaken && mine->Score > -1;
  const bool inPlay = event.OpenTime.ToServerTime() <= now && now <= event.CloseTime.ToServerTime();
  // Calendar dates are compared, not 24 hours passed, so the free battle returns with the new day.
  const bool freePlay = inPlay && now.Date() != mine->FreePlayedDate.ToLocalTime().Date();
  return claimable || freePlay;
}

void RankToken::UpdateUserData(const Ref<UserInfo>& user) {
  GameContentToken::UpdateUserData(user);
  // The badge goes off first and stays off through each early return, until the fetched record
  // turns it on.
  if (notiIcon) notiIcon->SetActive(false);
  const Ref<MasterRank> open = MasterRank::FindOpen(Util::GetServerTime());
  // The event's token stands while an event is open, the past challenges' token while none is, locked or not: the
  // two share one place on the map, and a newcomer's two locked names would lie over each other.
  const bool closedToken = modType == GameModType::RankClosed;
  SetActive(closedToken != bool(open));
  if (isLocked) return;
  if (effect) effect->SetActive(bool(open));
  if (closedToken || !open) return;
  const Handle<RankToken> self = this;
  RankMenuCache::FetchMyRank(user, [self, open](const Ref<FiddleRankUserInfo>& mine) {
    if (self) self->UpdateNoti(open, mine);
  });
}

// The effect stays off until the next UpdateUserData finds an event open and the token unlocked.
void RankToken::OnClick() {
  if (effect) effect->SetActive(false);
  GameContentToken::OnClick();
}

void RankToken::UpdateNoti(const Ref<MasterRank>& event, const Ref<FiddleRankUserInfo>& mine) {
  if (notiIcon) notiIcon->SetActive(event && WantsNoti(*event, mine.Get(), Util::GetServerTime()));
}
