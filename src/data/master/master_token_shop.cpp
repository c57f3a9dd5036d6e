/*
 * Computes a token shop's level-dependent limits from its table row and resolves the display texts
 * of event shops, where an unset key gives an empty string.
 */
#include "data/master/master_token_shop.h"

#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

bool MasterTokenShop::IsOpen(const Ref<UserInfo>& user) const { return user->CheckOpen(OpenCondition); }

// Linear in the level: base 100 and coefficient 50 give 250 at level 3. MaxShopLevel is not
// applied here.
int MasterTokenShop::GetReqExp(int curLevel) const { return ExpBase + curLevel * ExpCoef; }

int MasterTokenShop::GetTokenLimitValue(int curLevel) const { return UseLimitTokenBase + curLevel * UseLimitTokenCoef; }

Ref<MasterTokenShopProduct> MasterTokenShopProduct::GetDataByID(int id) {
  return FindByID(Tables().MasterTokenShopProduct, id);
}

std::string MasterEventShop::GetDesc() const { return IsNullOrEmptyOrNone(EventDesc) ? "" : GetLocalStr(EventDesc); }

std::string MasterEventShop::GetTokenName() const {
  return IsNullOrEmptyOrNone(TokenImg) ? "" : GetLocalStr(Format("EventToken{0}", ID));
}
