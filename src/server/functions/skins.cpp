#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "data/player/skin_prices.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"

namespace {

// Items of the store are never sold for a game currency.
bool HasGamePrice(const MasterIAPItemEx& item) { return item.Enabled && item.Price && item.MarketItemID.empty(); }

// The client says whether it showed a discount, so that nobody pays more than they saw.
template <class Item>
void RequireShownDiscount(CloudCall& call, const char* key, const Item& item, DateTime now) {
  call.Require(!call.params.Bool(key) || item.IsDiscount(now), "DISCOUNT_ENDED");
}

Ref<GeneralReward> Reward(std::string type, int id) { return New<GeneralReward>(std::move(type), id); }

}  // namespace

CLOUD_FUNCTION(SetUISkin) {
  const int skinID = call.params.Int("UISkinID");
  const int deck = call.params.Index("BattleSettingIndex", call.user()->BattleSetting.Count());
  call.Require(call.user()->GetUISkinList(false).Contains(skinID), "SKIN_NOT_OWNED");
  call.user()->BattleSetting[deck]->UISkinID = skinID;
}

CLOUD_FUNCTION(BuyUISkin) {
  const Ref<MasterUISkin> skin = call.RowOf(Tables().UISkin, "UISkinID");
  const DateTime now = Util::GetServerTime();
  call.Require(HasGamePrice(*skin) && skin->IsSellable(call.user(), now), "SKIN_NOT_FOR_SALE");
  if (skin->Price->RewardType == kShopPurchasePrice) {
    call.Require(static_cast<bool>(FindShopSkinEvent(*skin)), "SKIN_NOT_FOR_SALE");
    call.Require(ShopPurchasesLeft(*call.user(), skin->Price->Extra) >= skin->Price->RewardValue,
                 "SHORTAGE_BLACKFRIDAYTICKET");
  } else {
    RequireShownDiscount(call, "Discount", *skin, now);
    Charge(call, skin->Price->RewardType, DiscountedPrice(*skin->Price, RunningDiscount(*skin, now)));
  }
  call.reply.Set("Rewards", Grant(call, List<Ref<GeneralReward>>{Reward("UISkin", skin->ID)}));
}

CLOUD_FUNCTION(BuyUISkinSet) {
  const Ref<MasterUISkinSet> set = call.RowOf(Tables().UISkinSet, "UISkinSetID");
  const Ref<MasterUISkin> skin = Tables().UISkin[set->UISkinID];
  const Ref<MasterCardBack> back = Tables().MasterCardBack[set->CardBackID];
  const DateTime now = Util::GetServerTime();
  call.Require(HasGamePrice(*set) && skin->IsSellable(call.user(), now) && back->IsSellable(call.user(), now),
               "SKIN_NOT_FOR_SALE");
  RequireShownDiscount(call, "UISkinDiscount", *skin, now);
  RequireShownDiscount(call, "CardBackDiscount", *back, now);
  Charge(call, set->Price->RewardType, DiscountedPrice(*set->Price, RunningSetDiscount(*set, now)));
  call.reply.Set("Rewards",
                 Grant(call, List<Ref<GeneralReward>>{Reward("UISkin", skin->ID), Reward("CardBack", back->ID)}));
}

CLOUD_FUNCTION(BuyUISkinItem) {
  const Ref<MasterUISkin> skin = call.RowOf(Tables().UISkin, "UISkinID");
  UserInfo& user = *call.user();
  call.Require(user.UISkinList.Contains(skin->ID), "SKIN_NOT_OWNED");
  const Ref<UISkinItemInfo> next = skin->SkinItems.GetOr(user.GetUISkinItemCount(skin->ID));
  call.Require(static_cast<bool>(next), "SKIN_NOT_FOR_SALE");
  Charge(call, "Cash", next->Cash);

  const std::string skinType = Format("Skin{0}", skin->ID);
  Ref<SkinItemInfo> owned = user.SkinItems.Find([&](const auto& items) { return items->SkinType == skinType; });
  if (!owned) {
    owned = New<SkinItemInfo>();
    owned->SkinType = skinType;
    user.SkinItems.Add(owned);
  }
  owned->Items.Add(next->Type);
  call.reply.Set("ItemType", next->Type);
}
