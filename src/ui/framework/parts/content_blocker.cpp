/*
 * Decides whether an entry point can be used, from the server's blocked tags and optional checks
 * on the user's data. Each update first sets the target by its tag alone, then runs the checks,
 * which can only switch it off, and lays out the grid last. New tags reach the blockers through a
 * broadcast, and new user data reaches those that have a check.
 */
#include "ui/framework/parts/content_blocker.h"

#include "core/radio_station.h"
#include "core/server_clock.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/app_services.h"

namespace {

// Tests one direction only; Apply asks both ways, so a list with the same tags in another order
// causes no broadcast.
bool Includes(const List<std::string>& whole, const List<std::string>& part) {
  return part.All([&](const std::string& tag) { return whole.Contains(tag); });
}

bool IsEventShopOpen(const UserInfo& user) {
  const Ref<MasterEventShop> shop = user.CurEventShop ? user.CurEventShop->GetMasterEventShop() : nullptr;
  // The end itself counts as closed, and so does having no current shop.
  return shop && Util::GetServerTime() < DateTime(shop->EndDate);
}

}  // namespace

void ContentBlocker::Apply(const List<std::string>& tags) {
  if (Includes(tags, blockContents) && Includes(blockContents, tags)) return;
  blockContents = tags;
  RadioStation::BlockedContentsUpdated();
}

bool ContentBlocker::CheckBlocking(const std::string& tag) {
  return blockContents.Contains(tag) || blockContents.Contains("AllContents");
}

void ContentBlocker::OnCreate() {
  if (!target) target = GetNode();
  button = target->Get<Button>();
  if (!button) hideWhenBlocking = true;
  // Subscriptions last from creation to destruction, not just while enabled, so that a blocker
  // that has hidden its own node can still be told to show it again.
  RadioStation::OnBlockedContentsUpdated.Subscribe(this, &ContentBlocker::UpdateBlocking);
  if (!additionalCondition.IsEmpty()) RadioStation::OnUserDataUpdated.Subscribe(this, &ContentBlocker::UpdateBlocking_);
}

void ContentBlocker::OnEnable() { UpdateBlocking(); }

void ContentBlocker::OnDestroy() {
  RadioStation::OnBlockedContentsUpdated.Unsubscribe(this, &ContentBlocker::UpdateBlocking);
  RadioStation::OnUserDataUpdated.Unsubscribe(this, &ContentBlocker::UpdateBlocking_);
}

void ContentBlocker::UpdateBlocking() { UpdateBlocking_(AppServices::CurrentUser()); }

void ContentBlocker::UpdateBlocking_(const Ref<UserInfo>& user) {
  // Showing its own node comes back here through OnEnable.
  if (std::exchange(updating, true)) return;
  const ScopeExit done([this] { updating = false; });

  userInfo = user;
  SetTargetEnabled(!CheckBlocking(UITag));
  if (userInfo) additionalCondition();  // the hub's entries exist before the login
  if (refreshGrid) refreshGrid->Reposition();
}

void ContentBlocker::SetTargetEnabled(bool enabled) {
  hideWhenBlocking ? target->SetActive(enabled) : button->SetInteractable(enabled);
  if (blocked) blocked->SetActive(!enabled);
}

bool ContentBlocker::GetEnabled() const { return hideWhenBlocking ? target->IsActive() : button->IsInteractable(); }

// Never switches on, so several checks combine as "all must hold", whatever their order.
void ContentBlocker::Require(bool condition) {
  if (!condition && GetEnabled()) SetTargetEnabled(false);
}

void ContentBlocker::CheckLevelupPack(int step) {
  if (!userInfo) userInfo = AppServices::CurrentUser();
  const auto hasUnclaimed = [this](int ofStep) {
    return MasterTable::Instance().MasterLvUPPackageReward.Any([&](const Ref<MasterLvUPPackageReward>& row) {
      return row->Step == ofStep && !userInfo->LevelUpPackRewardRecord.Contains(row->ID);
    });
  };
  // Pack 2 needs every reward of step 1 claimed and at least one of step 2 open. A step without
  // rows has nothing unclaimed, so it holds back no later pack.
  Require(!hasUnclaimed(step - 1) && hasUnclaimed(step));
}

void ContentBlocker::CheckNewUserPresent() {
  const int day = userInfo->NewUserPresentDay;
  Require(day >= 1 && day <= userInfo->GetNewUserPresentList().Count());
}

void ContentBlocker::CheckNotice() { Require(AppServices::Get().HasFullScreenNotice(userInfo)); }

void ContentBlocker::CheckEventShop() {
  if (!IsActiveInScene()) return;
  // Restarting by name keeps a single watcher however often the user data changes.
  RestartRoutine(WatchEventShop(), "WatchEventShop");
}

// Reads userInfo anew each second, so later data can prolong or end the wait; a shop already over
// is switched off without waiting.
Routine ContentBlocker::WatchEventShop() {
  while (IsEventShopOpen(*userInfo)) co_await Seconds(1);
  Require(false);
}
