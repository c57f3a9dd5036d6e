/*
 * Resolves a player's shop records to their master rows by ID on each call.
 */
#include "data/player/player_support.h"

Ref<MasterTokenShopProduct> TokenShopSlotInfo::GetMasterProduct() const {
  return MasterTokenShopProduct::GetDataByID(ProductID);
}

Ref<MasterTokenShop> TokenShopInfo::GetMasterTokenShop() const { return Tables().MasterTokenShop[TokenShopID]; }

std::string TokenShopInfo::GetNotiDataKey() const { return Format("ContentTokenNotiDate{0}", TokenShopID); }

Ref<MasterEventShop> EventShopInfo::GetMasterEventShop() const {
  // A negative ID, the default, means no event shop, so the table is not asked.
  return MasterEventShopID < 0 ? nullptr : Tables().MasterEventShop[MasterEventShopID];
}

Ref<MasterConditionalPackageShopItem> ConditionalPackageInfo::GetMasterData() const {
  return FindByID(Tables().ConditionalPackageShop, PackageID);
}

bool ConditionalPackageInfo::IsSellable(const Ref<UserInfo>& user) const {
  const DateTime now = GetServerTime();
  const auto package = GetMasterData();
  // The end date itself is already too late, and an unknown package is ruled out before its own
  // check.
  return now < EndDate && package && package->IsSellable(user, now);
}
