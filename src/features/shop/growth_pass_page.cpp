/*
 * Shows the growth passes that pass Showable for the player, sorted by rewards due, and keeps the
 * badge in step with them. Init and UpdateUserInfo both end in UpdateUI, which refills dataList;
 * RewardsDue sums over that list, so the badge is as fresh as the last UpdateUI.
 */
#include "features/shop/growth_pass_page.h"

#include "data/master/master_card_growth_pass.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "ui/framework/lists/ui_list.h"

void ShopPage_CardGrowthPass::OnCreate() {
  selectedIdx = -1;
  refreshNotiTiming = RefreshNotiTiming::WhenHidden;
}

void ShopPage_CardGrowthPass::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  user = player;
  listener = screen;
  UpdateUI();
}

void ShopPage_CardGrowthPass::UpdateUserInfo(const Ref<UserInfo>& player) {
  ShopPageBase::UpdateUserInfo(player);
  UpdateUI();
}

void ShopPage_CardGrowthPass::UpdateUI() {
  dataList = MasterTable::Instance().MasterCardGrowthPass.Where(
      [&](const Ref<MasterCardGrowthPass>& pass) { return pass && pass->Showable(user); });
  if (dataList.Empty()) return RemoveThisPage();
  List<Ref<MasterCardGrowthPass>> ordered = dataList;
  // Most rewards due first; a stable sort keeps the table's order among equals.
  ordered.SortByDescending([&](const Ref<MasterCardGrowthPass>& pass) { return pass->GetRemainRewardCount(user); });
  passList->Apply(ordered, user);
  UpdatedNoti();
}

int ShopPage_CardGrowthPass::RewardsDue() const {
  int due = 0;
  for (const Ref<MasterCardGrowthPass>& pass : dataList) due += pass->GetRemainRewardCount(user);
  return due;
}

bool ShopPage_CardGrowthPass::CanOnNoti() { return RewardsDue() > 0; }

void ShopPage_CardGrowthPass::UpdatedNoti() {
  if (!noti) return;
  const int due = RewardsDue();
  // 99 still shows as a number; 100 and above read "99+".
  if (numNoti) numNoti->SetText(due < 100 ? ToText(due) : "99+");
  // The parent page is told only when the badge appears or disappears: a count that falls from 3
  // to 2 changes the text above and ends here.
  if (noti->IsActive() == (due > 0)) return;
  noti->SetActive(due > 0);
  if (const Handle<ShopPageBase> parent = ParentPage()) parent->UpdatedNoti();
}
