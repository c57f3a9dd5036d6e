#include "features/shop/first_purchase.h"

#include "data/master/const_value.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/widget.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"

void FirstPurchaseEventPopup::OnCreate() {
  ScenePopupController::OnCreate();
  if (rewardTemplate) rewardTemplate->SetActive(false);
}

void FirstPurchaseEventPopup::Apply(const Ref<UserInfo>& player) {
  user = player;
  for (const Ref<PackageInnerItem>& reward : MasterTable::Const()->FirstPurchaseReward) {
    if (reward->Hidden) continue;
    const Handle<ItemBox> box = Instantiate(rewardTemplate, grid);
    box->SetActive(true);
    box->SetBox(reward);
  }
  UpdateBtnState();
}

// Nothing to claim before the first purchase, the claim once it is made, and a spent claim after.
void FirstPurchaseEventPopup::UpdateBtnState() {
  const int state = user->FirstPurchaseRewardState;
  reqRewardBtn->SetInteractable(state == 1);
  reqRewardBtn->SetActive(state > 0);
  closeBtn->SetActive(state < 1);
}

void FirstPurchaseEventPopup::ReqReward() {
  if (user->FirstPurchaseRewardState != 1) return UpdateBtnState();
  reqRewardBtn->SetInteractable(false);
  Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ReqFirstPurchaseReward", {}, BindWeak([this](const CloudResult& result) {
                            Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              const std::string reason = result.failed ? result.error : result.ErrNo();
                              Send(EPopupMsg::RequireToastMsg, {reason});
                              reqRewardBtn->SetInteractable(reason != "ALREADY_TAKEN_REWARD");
                              return;
                            }
                            const Value rewards = result.reply.GetOr("Rewards");
                            if (!rewards.IsList()) return;
                            rootPanel->SetAlpha(0);
                            StartRoutine(ClientUtil::ShowRewardPopup(this, rewards.AsList(), {}, {}, BindWeak([this] {
                                                                       Send(EPopupMsg::NewUserInfoReceived);
                                                                       ReqClose();
                                                                     })));
                          }));
}

void FirstPurchaseEventPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::UserInfoUpdated && user) UpdateBtnState();
}
