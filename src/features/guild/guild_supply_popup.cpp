/*
 * Shows the supply package of the current period with the candidates for the next, and sends the
 * member's claim or the masters' reservation to the server. Init() draws the screen from
 * `user->GuildInfo`, and the replies run it again, so rows, buttons and timer follow the new data.
 * PeriodTimer() counts down to the next period and calls Renew() while the guild's seed lags
 * behind the clock. `selectedItem` links a tap on a candidate to SendGuildSupply(), and Deselect()
 * clears it together with its mark and the reserve button.
 */
#include "features/guild/guild_supply_popup.h"

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/general_reward.h"
#include "data/master/master_guild.h"
#include "data/master/reward_text.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/guild/guild_permission.h"
#include "platform/scene/engine.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

// The cast drops the part of a day before the division: day 10.6 becomes 10, and 10 / 3 gives
// period 3, which covers days 9 to 11.
int GuildSupplyPeriod::Index(DateTime now) {
  return static_cast<int>((now - DateTime::UnixEpoch()).TotalDays()) / kDays;
}

// Period 3 gives 3 * 3 + 3 = 12, the first day after it.
DateTime GuildSupplyPeriod::NextStart(DateTime now) {
  return DateTime::UnixEpoch().AddDays(double(Index(now) * kDays + kDays));
}

void UIListItemGuildSupplyItem::Apply(const Ref<MasterGuildSupply>& package) {
  UIListItem::Apply(package);
  if (!package) return;
  // Only a single reward shows itself; several, or an empty list, get the package box.
  if (package->Items.Count() == 1) {
    item->SetBox(package->Items[0]);
    ItemBox::SetRewardTooltip(tooltip, package->Items[0]);
  } else {
    item->SetPackageBox();
    if (item->tex1) item->tex1->SetActive(false);
    if (item->tex2) item->tex2->SetActive(false);
    if (tooltip) {
      tooltip->SetEnabled(true);
      tooltip->TOOLTIP_STRING = ClientUtil::GetRewardsInfoStr(package->Items, true);
    }
  }
  price->SetText(ToText(package->Price));
}

// Init() hands the pop-up to the list as its listener; under a listener of another type the tap
// does nothing.
void UIListItemGuildSupplyItem::OnClick() {
  if (const Handle<GuildSupplyPopup> screen = listener.As<GuildSupplyPopup>()) screen->OnClickItem(this);
}

void GuildSupplyPopup::Init(const Ref<UserInfo>& player) {
  user = player;
  const Ref<GuildInfo>& guild = user->GuildInfo;
  itemList->Apply(guild->NextSupplies, user, this);
  currentItem->Apply(guild->CurrentSupply);
  // The player's seed is that of the last package claimed, so an equal seed means this period's is
  // already taken.
  const bool claimed = user->LastGuildSupplySeed == guild->CurrentSupplySeed;
  claimBtn->SetInteractable(!claimed);
  currentItem->sending->SetActive(claimed);
  currentItem->disable->SetActive(claimed);
  const bool master = user->CheckGuildRole({"Master", "SubMaster"});
  const List<Handle<UIListItemGuildSupplyItem>> rows = itemList->GetAllItems<UIListItemGuildSupplyItem>();
  for (int i = 0; i < rows.Count(); ++i) {
    // The candidate already reserved cannot be picked again, and without a master's role no row
    // can be pressed.
    rows[i]->button->SetInteractable(i != guild->NextSupplyIndex && master);
    rows[i]->sending->SetActive(i == guild->NextSupplyIndex);
    rows[i]->disable->SetActive(false);
    rows[i]->selected->SetActive(rows[i] == selectedItem);
  }
  reserveBtn->SetInteractable(bool(selectedItem));
  // Restarting by name keeps a single timer, however often Init() runs.
  RestartRoutine(PeriodTimer(), "PeriodTimer");
}

// A guild fetched in an earlier period is fetched again until the server has turned to the current one.
Routine GuildSupplyPopup::PeriodTimer() {
  while (true) {
    const DateTime now = Util::GetServerTime();
    // With the guild's seed at 3 and the clock in period 4 this fails, and the loop asks the
    // server instead of counting down.
    if (user->GuildInfo && user->GuildInfo->CurrentSupplySeed >= GuildSupplyPeriod::Index(now)) {
      const std::string left = ClientUtil::GetRemainTimeStr(GuildSupplyPeriod::NextStart(now) - now);
      remainSendTimer->SetText(ClientUtil::GetLocalStr("NEXT_SUPPLY_TIME", false, left));
      takeTimer->SetText(left);
      co_await Seconds(1);
      continue;
    }
    // Waiting before and after the call leaves about four seconds between two fetches while the
    // server has not turned yet.
    co_await Seconds(3);
    Renew();
    co_await Seconds(1);
  }
}

void GuildSupplyPopup::Renew() {
  user->CallCloudFunction("FetchMyGuildInfo", {}, Bind([this](const CloudResult&) {
                            Deselect();
                            SendToFather(EPopupMsg::GuildInfoUpdated);
                            // Init() reads the guild without a check, so it must not run for a
                            // player who has none any more.
                            if (user->GuildInfo) Init(user);
                          }));
}

void GuildSupplyPopup::Deselect() {
  if (selectedItem && selectedItem->selected) selectedItem->selected->SetActive(false);
  selectedItem = nullptr;
  reserveBtn->SetInteractable(false);
}

void GuildSupplyPopup::OnClickItem(const Handle<UIListItemGuildSupplyItem>& row) {
  if (!GuildPermissionChecker::Check("ReserveGuildSupply", user)) return;
  // Read before Deselect() clears the selection; a second tap on the picked row only takes the
  // pick back.
  const bool again = row == selectedItem;
  Deselect();
  if (again) return;
  selectedItem = row;
  row->selected->SetActive(true);
  reserveBtn->SetInteractable(true);
}

// The server's text for a duplicate value becomes a plain request to try later; other messages
// serve as text keys themselves.
std::string GuildSupplyPopup::GetToastStr(const std::string& message) {
  return ClientUtil::GetLocalStr(
      message == "A duplicate value for a field with unique values was provided" ? "ERROR_TRY_AGAIN_LATER" : message);
}

void GuildSupplyPopup::SendGuildSupply() {
  if (!selectedItem) return;
  // OnClickItem() refuses silently, while here the player is told which permission is lacking.
  if (!GuildPermissionChecker::Check("ReserveGuildSupply", user)) {
    return Send(EPopupMsg::RequireToastMsg, {GuildPermissionChecker::NeedPermissionToast("ReserveGuildSupply")});
  }
  // Money equal to the price is enough.
  if (user->GuildInfo->Money < selectedItem->GetData()->Price) {
    return Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("SHORTAGE_GUILDMONEY")});
  }
  SendToFather(EPopupMsg::WaitBoxOn);
  // The index is the row's place in the list, which Init() later compares with `NextSupplyIndex`.
  user->CallCloudFunction("ReserveGuildSupply", {{"SelectedIndex", selectedItem->GetIndex()}},
                          Bind([this](const CloudResult& result) {
                            // Comes before the check of the result, so that a failure lifts the
                            // wait box as well.
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              return Send(EPopupMsg::RequireToastMsg, {GetToastStr(result.ErrNo())});
                            }
                            // Must precede Init(), which would otherwise mark the row again and
                            // leave the reserve button enabled.
                            Deselect();
                            Init(user);
                            SendToFather(EPopupMsg::GuildInfoUpdated);
                          }));
}

void GuildSupplyPopup::ClaimGuildSupply() {
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ClaimGuildSupply", {}, Bind([this](const CloudResult& result) {
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              return Send(EPopupMsg::RequireToastMsg, {GetToastStr(result.ErrNo())});
                            }
                            // The rewards are shown by a routine of the engine's host, not one of
                            // this pop-up's; a reply without "Rewards" passes an empty list.
                            Engine::Current().Host().StartRoutine(ClientUtil::ShowRewardPopup(
                                this, result.reply.GetOr("Rewards", List<Value>()).AsList()));
                            SendToFather(EPopupMsg::NewUserInfoReceived);
                            SendToFather(EPopupMsg::GuildInfoUpdated);
                            // The seeds are compared anew, which turns the claim button off.
                            Init(user);
                          }));
}
