/*
 * Supplies the default selling rule for store items and counts how often a charge product can
 * still be bought.
 */
#include "data/master/master_iap_item.h"

#include "data/master/purchase_cooltime.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

bool MasterIAPItem::IsSellable(const Ref<UserInfo>&, DateTime) const { return Enabled; }

int MasterChargeProduct::GetRemainBuyCount(const Ref<UserInfo>& user) const {
  if (BuyLimitCount == -1) return std::numeric_limits<int>::max();
  const DateTime now = Util::GetServerTime();
  // One record can stand for several purchases, so counts are summed: with a limit of 5, records
  // of 2 and 1 leave 2.
  const int bought = user->ChargingStationHistory.Sum([&](const Ref<PackagePurchaseCountCooltime>& purchase) {
    return purchase->CountsAgainst(ID, now) ? purchase->PurchaseCount : 0;
  });
  return std::max(BuyLimitCount - bought, 0);
}
