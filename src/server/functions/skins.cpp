#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/record_copy.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "data/player/skin_prices.h"
#include "data/player/user_info.h"
#include "server/calls/card_answers.h"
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
  const DateTime now = call.now;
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
  const DateTime now = call.now;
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

// A deck's card back: the default one, or one the player owns.
CLOUD_FUNCTION(SetCardBack) {
  const int backID = call.params.Int("CardBackID");
  const int deck = call.params.Index("BattleSettingIndex", call.user()->BattleSetting.Count());
  call.Require(backID == 0 || call.user()->GetCardBackList(false).Contains(backID), "CARD_BACK_NOT_OWNED");
  call.user()->BattleSetting[deck]->CardBackID = backID;
}

// Sold at the table's price, less the discount that runs at the time of the call. The client's "Discount" says only
// that it showed one: a discount that has ended since refuses the purchase.
CLOUD_FUNCTION(BuyCardBack) {
  const Ref<MasterCardBack> back = call.RowOf(Tables().MasterCardBack, "CardBackID");
  const DateTime now = call.now;
  call.Require(HasGamePrice(*back) && back->IsSellable(call.user(), now), "CARD_BACK_NOT_FOR_SALE");
  RequireShownDiscount(call, "Discount", *back, now);
  Charge(call, back->Price->RewardType, DiscountedPrice(*back->Price, RunningDiscount(*back, now)));
  call.reply.Set("Rewards", Grant(call, List<Ref<GeneralReward>>{Reward("CardBack", back->ID)}));
}

namespace {

// A skin row that the card may wear: its own master card's, or one offered for every card.
Ref<MasterCardSkin> SkinFor(CloudCall& call, const CardInfo& card) {
  const Ref<MasterCardSkin> skin = FindByID(Tables().MasterCardSkin, call.params.Int("SkinID"));
  if (!skin || (skin->ID != 0 && !skin->Enabled) || (skin->CardID != -1 && skin->CardID != card.MasterCardID)) {
    Parameters::Refuse("SkinID", "the ID of a skin of the card");
  }
  return skin;
}

bool OwnsSkin(const UserInfo& user, int skinID) {
  return skinID == 0 || Util::ConvertBitArray(user.CardSkinList).Contains(skinID);
}

void AnswerUpdatedCard(CloudCall& call, const Ref<CardInfo>& card) { call.reply.Set("UpdatedCard", CardValue(card)); }

// The card a skin is bought for: the one named, or from the shop's sets, which name none, any card of the skin's hero.
Ref<CardInfo> CardForSkin(CloudCall& call) {
  if (call.params.Has("UserCardID")) return call.OwnedCard("UserCardID");
  const Ref<MasterCardSkin> skin = FindByID(Tables().MasterCardSkin, call.params.Int("SkinID"));
  const Ref<CardInfo> card =
      skin ? call.user()->allCards.Find([&](const auto& each) { return each->MasterCardID == skin->CardID; }) : nullptr;
  call.Require(static_cast<bool>(card), "CARD_NOT_OWNED");
  return card;
}

// A skin is bought once.
void RequireNotOwned(CloudCall& call, int skinID) { call.Require(!OwnsSkin(*call.user(), skinID), "SKIN_OWNED"); }

}  // namespace

CLOUD_FUNCTION(ChangeCardSkin) {
  const Ref<CardInfo> card = call.OwnedCard("UserCardID");
  const Ref<MasterCardSkin> skin = SkinFor(call, *card);
  call.Require(OwnsSkin(*call.user(), skin->ID), "SKIN_NOT_OWNED");
  card->SkinID = skin->ID;
  AnswerUpdatedCard(call, card);
}

// A skin alone has no discount: it costs its price.
CLOUD_FUNCTION(BuyCardSkin) {
  const Ref<CardInfo> card = CardForSkin(call);
  const Ref<MasterCardSkin> skin = SkinFor(call, *card);
  RequireNotOwned(call, skin->ID);
  call.Require(HasGamePrice(*skin) && skin->Price->RewardValue > 0, "SKIN_NOT_FOR_SALE");
  Charge(call, skin->Price->RewardType, skin->Price->RewardValue);
  call.reply.Set("Rewards", Grant(call, List<Ref<GeneralReward>>{Reward("CardSkin", skin->ID)}));
}

// A set is the hero and its look together, at the set price while the set is on sale at the time of the call.
CLOUD_FUNCTION(BuyCardSkinSet) {
  const Ref<MasterCardSkin> skin = FindByID(Tables().MasterCardSkin, call.params.Int("SkinID"));
  if (!skin) Parameters::Refuse("SkinID", "the ID of a card-skin set");
  RequireNotOwned(call, skin->ID);
  call.Require(skin->IsSetOnSale(call.now), "SKIN_NOT_FOR_SALE");
  Charge(call, skin->SetPrice->RewardType, skin->SetPrice->RewardValue);
  call.reply.Set("Rewards",
                 Grant(call, List<Ref<GeneralReward>>{Reward("Card", skin->CardID), Reward("CardSkin", skin->ID)}));
}

CLOUD_FUNCTION(SetShowTRSkin) {
  const Ref<CardInfo> card = call.OwnedCard("UserCardID");
  card->ShowTRSkin = call.params.Bool("ShowTRSkin");
}
