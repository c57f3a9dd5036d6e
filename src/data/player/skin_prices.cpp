/*
 * Works out what skins cost, either in currency after a running discount or in purchases made in a
 * time-limited shop.
 */
#include "data/player/skin_prices.h"

#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"

float RunningSetDiscount(const MasterUISkinSet& set, DateTime now) {
  // A skin at 20% off and a card back at 10% off give the set 15%; a part without a running
  // discount adds 0.
  return RunningDiscount(*Tables().UISkin[set.UISkinID], now) / 2 +
         RunningDiscount(*Tables().MasterCardBack[set.CardBackID], now) / 2;
}

// In single precision: 105 at 10% off is 95, where doubles would make it 94.
int DiscountedPrice(const GeneralReward& price, float discount) {
  return ToInt32(RoundHalfAway((1 - discount) * static_cast<float>(price.RewardValue)));
}

Ref<EnchantEvent> FindShopSkinEvent(const MasterUISkin& skin) {
  // When several running events match, the last in the list wins. The skin must have a price.
  return RulesHost::Get().GetCurrEvent().FindLast([&](const Ref<EnchantEvent>& event) {
    return event->Action == "TimeLimitShopSkin" && ToInt32(event->Param2) == skin.Price->Extra;
  });
}

int ShopPurchasesLeft(const UserInfo& user, int shopSetID) {
  int left =
      user.TimeLimitShopHistory.Count([&](int item) { return Tables().TimeLimitShop[item]->SetID == shopSetID; });
  for (Ref<MasterUISkin> skin : Tables().UISkin) {
    const Ref<GeneralReward>& price = skin->Price;
    if (price && price->RewardType == kShopPurchasePrice && price->Extra == shopSetID &&
        user.UISkinList.Contains(skin->ID)) {
      left -= price->RewardValue;
    }
  }
  // Five purchases in the set, less owned skins priced at 2 and 1, leave 2.
  return left;
}
