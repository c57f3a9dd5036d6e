#pragma once

#include "features/shop/shop_pages.h"

class Label;
class UIList;
struct MasterCardGrowthPass;

// The shop's page of the heroes' growth passes that the player can still use, those with the most rewards due first.
// A tap opens a pass; without any pass the page takes its tab away. Its badge counts the rewards due.
class ShopPage_CardGrowthPass : public ShopPageBase {
 public:
  Handle<UIList> passList;
  Handle<Label> numNoti;  // [optional]
  List<Ref<MasterCardGrowthPass>> dataList;

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  void UpdateUserInfo(const Ref<UserInfo>& player) override;
  bool CanOnNoti() override;
  void UpdatedNoti() override;
  void UpdateUI();

 protected:
  void OnCreate() override;

 private:
  int RewardsDue() const;
};
