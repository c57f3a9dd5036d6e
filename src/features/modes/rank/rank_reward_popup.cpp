#include "features/modes/rank/rank_reward_popup.h"

#include "core/server_clock.h"
#include "data/client/rankings/rank_event_cache.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/player/rank_event_records.h"
#include "data/player/user_info.h"
#include "features/modes/rank/rank_result.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/widget.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/rank_reward_list_item.h"

namespace {
constexpr float kRowHeight = 54;
constexpr float kBoxPadding = 36;
}  // namespace

void RankRewardPopup::OnCreate() { itemTemplate->SetActive(false); }

void RankRewardPopup::Init(const Ref<MasterRank>& event, int myRank, ERankViewState state) {
  if (!event) return;
  const Ref<RankReward> mine = myRank > 0 ? event->GetRewardInfo(myRank) : nullptr;
  for (int index = 0; index < event->RewardInfo.Count(); ++index) {
    const Ref<RankReward>& bracket = event->RewardInfo[index];
    const Handle<RankRewardListItem> row = Instantiate(itemTemplate, grid->GetNode());
    row->SetActive(true);
    row->Init(index, RankResult::RangeText(*event, bracket->Rank), bracket->Reward);
    if (bracket == mine && state != ERankViewState::Calc) row->SetMine();
  }
  grid->Reposition();
  if (box) box->SetHeight(static_cast<float>(event->RewardInfo.Count()) * kRowHeight + kBoxPadding);
}

// ---- The map's token ----

bool RankToken::WantsNoti(const MasterRank& event, const FiddleRankUserInfo* mine, DateTime now) {
  if (!mine) return false;
  const DateTime settled =
      event.CloseTime.ToServerTime().AddMinutes(MasterTable::Const()->RankClaimRewardWaitTimeMinute);
  const bool claimable = now > settled && !mine->RewardTaken && mine->Score > -1;
  const bool inPlay = event.OpenTime.ToServerTime() <= now && now <= event.CloseTime.ToServerTime();
  const bool freePlay = inPlay && now.Date() != mine->FreePlayedDate.ToLocalTime().Date();
  return claimable || freePlay;
}

void RankToken::UpdateUserData(const Ref<UserInfo>& user) {
  GameContentToken::UpdateUserData(user);
  if (notiIcon) notiIcon->SetActive(false);
  const Ref<MasterRank> open = MasterRank::FindOpen(Util::GetServerTime());
  if (isLocked) return;
  // The event's token stands while an event is open, the past challenges' token while none is.
  const bool closedToken = modType == GameModType::RankClosed;
  SetActive(closedToken != bool(open));
  if (effect) effect->SetActive(bool(open));
  if (closedToken || !open) return;
  const Handle<RankToken> self = this;
  RankMenuCache::FetchMyRank(user, [self, open](const Ref<FiddleRankUserInfo>& mine) {
    if (self) self->UpdateNoti(open, mine);
  });
}

void RankToken::OnClick() {
  if (effect) effect->SetActive(false);
  GameContentToken::OnClick();
}

void RankToken::UpdateNoti(const Ref<MasterRank>& event, const Ref<FiddleRankUserInfo>& mine) {
  if (notiIcon) notiIcon->SetActive(event && WantsNoti(*event, mine.Get(), Util::GetServerTime()));
}
