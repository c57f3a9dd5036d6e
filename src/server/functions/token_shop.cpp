#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/token_shops.h"
#include "server/calls/wallet.h"

// The content token shops: each sells what its slots drew for its own token, within a limit of tokens spent in a
// cycle that grows with the shop's level; the tokens spent are the shop's experience.

namespace {

struct OpenShop {
  Ref<MasterTokenShop> master;
  Ref<TokenShopInfo> info;
};

OpenShop FindOpenShop(CloudCall& call) {
  KeepTokenShops(call);
  const int id = call.params.Int("TokenShopID");
  const Ref<TokenShopInfo> info =
      call.user()->TokenShopInfos.Find([&](const Ref<TokenShopInfo>& each) { return each->TokenShopID == id; });
  const Ref<MasterTokenShop> master = FindByID(MasterTable::Instance().MasterTokenShop, id);
  call.Require(info && master && master->Enabled, "TOKEN_SHOP_NOT_FOUND");
  call.Require(master->IsOpen(call.user()), "TOKEN_SHOP_LOCKED");
  return {master, info};
}

// Experience levels the shop up, each level asking for `GetReqExp` of the level it leaves; at the top level it stops
// gathering.
void GainExp(const MasterTokenShop& shop, TokenShopInfo& info, int amount) {
  info.CurrentExp = SaturateToInt32(static_cast<double>(info.CurrentExp) + amount);
  while (info.Level < shop.MaxShopLevel && info.CurrentExp >= shop.GetReqExp(info.Level)) {
    info.CurrentExp -= shop.GetReqExp(info.Level);
    ++info.Level;
  }
  if (info.Level >= shop.MaxShopLevel) info.CurrentExp = std::min(info.CurrentExp, shop.GetReqExp(info.Level));
}

}  // namespace

// Brings every token shop of the player up to its cycle.
CLOUD_FUNCTION(ReqUpdateTokenShopInfo) { KeepTokenShops(call); }

// Draws a shop's slots again before their time, for the reset's price.
CLOUD_FUNCTION(ReqResetSlotInfo) {
  const OpenShop shop = FindOpenShop(call);
  Charge(call, shop.master->ResetCostType, shop.master->ResetCostValue);
  DrawTokenShopSlots(call, *shop.master, *shop.info);
}

// Buys the product of a slot at the price the server drew. "SlotInfo" is the slot as the player saw it: a slot that
// was drawn anew meanwhile is refused.
CLOUD_FUNCTION(BuyTokenShopItem) {
  const OpenShop shop = FindOpenShop(call);
  const int slotID = call.params.Int("SlotInfoID");
  const Ref<TokenShopSlotInfo> seen = call.params.Json<Ref<TokenShopSlotInfo>>("SlotInfo");
  const Ref<TokenShopSlotInfo> slot =
      shop.info->SlotInfos.Find([&](const Ref<TokenShopSlotInfo>& each) { return each->ID == slotID; });
  call.Require(slot && seen && seen->ID == slotID && seen->ProductID == slot->ProductID && seen->Price == slot->Price,
               "TOKEN_SHOP_SLOT_CHANGED");
  const Ref<MasterTokenShopProduct> product = slot->GetMasterProduct();
  const Ref<MasterTokenShopSlot> master = FindByID(MasterTable::Instance().MasterTokenShopSlot, slot->MasterSlotID);
  call.Require(product && product->Enabled && master, "TOKEN_SHOP_SLOT_CHANGED");
  call.Require(slot->BuyCount < product->BuyLimitCount, "SHOP_ITEM_SOLD_OUT");
  call.Require(master->UnlockShopLevel <= shop.info->Level, "DESC_REQ_TOKEN_SHOP_ITEM_LEVEL");
  const int64_t spent = static_cast<int64_t>(shop.info->UsedToken) + slot->Price;
  call.Require(spent <= shop.master->GetTokenLimitValue(shop.info->Level), "DESC_LIMIT_TOKEN_USAGE");
  Charge(call, shop.master->TokenType, slot->Price);
  slot->BuyCount += 1;
  shop.info->UsedToken = static_cast<int>(spent);
  GainExp(*shop.master, *shop.info, slot->Price);
  call.reply.Set("Rewards", Grant(call, product->Rewards));
}
