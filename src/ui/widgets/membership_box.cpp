/*
 * Draws one membership product with its rewards, price, state and time left. Apply sets the user,
 * the end time and the product that the other methods read, and hides the node when the type has
 * no enabled product. The state follows from the server time, the end and the time of the last
 * login gift. Tick counts down under one routine name, started by Apply on a visible box or by
 * OnEnable. Price and purchase requests go out through the listener.
 */
#include "ui/widgets/membership_box.h"

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/general_reward.h"
#include "data/master/master_attendance.h"
#include "data/master/master_iap_item.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/lists/stock_rows.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

// A row matches when its ProductType is spelled exactly like the enumerator; the first enabled one
// wins.
Ref<MasterMembershipItem> MembershipBox::ProductOf(Type kind) {
  const std::string name(EnumName(kind));
  return MasterTable::Instance().MembershipShop.Find(
      [&](const Ref<MasterMembershipItem>& row) { return row && row->Enabled && row->ProductType == name; });
}

void MembershipBox::Apply(const Ref<UserInfo>& player) {
  user = player;
  const DateTime now = Util::GetServerTime();
  targetTime = user->GetMembershipDate(type);
  const bool running = now < targetTime;
  mmi = ProductOf(type);
  if (!mmi) return GetNode()->SetActive(false);
  // Only the dates are compared: a gift taken at 23:50 no longer counts at 00:10.
  const bool taken = user->LoginGiftTakenTime.Date() == now.Date();
  OnLocalize();
  if (buyRewardUIList) buyRewardUIList->Apply(mmi->BuyRewards);
  if (dailyRewardUIList) dailyRewardUIList->Apply(mmi->DailyRewards);
  if (rewardTable) rewardTable->Reposition();
  if (buyReward && !mmi->BuyRewards.Empty()) buyReward->SetBox(mmi->BuyRewards.First());
  if (dailyReward && !mmi->DailyRewards.Empty()) dailyReward->SetBox(mmi->DailyRewards.First());
  if (Activated) Activated->SetActive(running);
  if (NotActivated) NotActivated->SetActive(!running);
  // Whether the gift came before the end decides between two displays. With an end at 12:00, a
  // gift taken at 9:00 shows Rewarded all day, even after noon; one taken at 15:00 goes to
  // ShowTodayReward instead.
  if (Rewarded) Rewarded->SetActive(taken && user->LoginGiftTakenTime < targetTime);
  if (Rewardable) Rewardable->SetActive(!taken && running);
  if (membershipIcon) membershipIcon->SetSprite(mmi->Img);
  ShowTodayReward(taken && user->LoginGiftTakenTime >= targetTime);
  marketId = mmi->MarketItemID;
  UpdatePrice();
  // Restarting by name replaces a countdown to an earlier end. An inactive box gets its routine
  // from OnEnable.
  if (IsActiveInScene() && timeLabel) RestartRoutine(Tick(), "Tick");
}

// A gift taken today after the membership ended: the day's calendar reward for the daily play membership, the first
// daily reward for the others.
void MembershipBox::ShowTodayReward(bool takenAfterEnd) {
  if (!todayReward) return;
  const bool shown = takenAfterEnd && !mmi->DailyRewards.Empty();
  todayReward->SetActive(shown);
  if (!shown) return;
  Ref<GeneralReward> reward = mmi->DailyRewards.First();
  if (type == Type::LoginMembership) {
    const Ref<DailyAttendanceInfo>& calendar = user->DailyAttendanceInfo;
    // The calendar day sought is the one numbered RewardedDays. Without a calendar or such a day
    // the reward is null, and the box is hidden again below.
    const Ref<MasterAttendance> today =
        calendar ? calendar->GetMasterAttendances().Find(
                       [&](const Ref<MasterAttendance>& day) { return day && day->Day == calendar->RewardedDays; })
                 : nullptr;
    reward = today ? today->Reward : nullptr;
  }
  todayReward->SetActive(reward != nullptr);
  if (reward) todayReward->Apply(reward);
}

void MembershipBox::OnLocalize() {
  if (!mmi) return;
  if (title) title->SetText(mmi->GetName() + "(" + FormatLocal("LABEL_DATE", mmi->ProductValue) + ")");
  if (tooltip) tooltip->SetDesc(ItemBox::GetMembershipTooltip(mmi->ProductType));
}

void MembershipBox::UpdatePrice() {
  // The price comes back through a callback, which may run after this method has returned, so it
  // is bound weakly to the box.
  if (!price || !mmi || !listener) return;
  const CallbackObject<std::string> answer = BindWeak([this](const std::string& text) { price->SetText(text); });
  listener->Send(EPopupMsg::GetIapPriceString, {mmi->MarketItemID, answer});
}

void MembershipBox::BuyItem() {
  if (mmi && listener) listener->Send(EPopupMsg::PurchaseProduct, {mmi->MarketItemID});
}

// Reads the date from the user instead of targetTime, so it follows a changed membership before
// the next Apply.
bool MembershipBox::IsRunning() const { return user && user->GetMembershipDate(type) > Util::GetServerTime(); }

void MembershipBox::OnEnable() {
  if (user && timeLabel) StartRoutine(Tick(), "Tick");
}

// Counts down to the end; when it passes the box turns to not running, without waiting for a new draw.
Routine MembershipBox::Tick() {
  const DateTime start = Util::GetServerTime();
  timeLabel->SetActive(targetTime > start);
  if (start > targetTime) co_return;
  const std::string heading = ClientUtil::GetLocalStr("LABEL_JOIN_GUILD");
  while (true) {
    // The rest is computed from the server clock each time, so late wake-ups do not add up to a
    // wrong countdown.
    const TimeSpan left = targetTime - Util::GetServerTime();
    if (left <= TimeSpan()) {
      timeLabel->SetActive(false);
      if (Activated) Activated->SetActive(false);
      if (NotActivated) NotActivated->SetActive(true);
      co_return;
    }
    timeLabel->SetText(heading + " " + ClientUtil::GetRemainTimeStr(left, false, false));
    co_await RealSeconds(1);
  }
}
