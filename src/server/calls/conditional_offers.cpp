/*
 * Opens timed package offers for a player when something of the given condition type happens,
 * adding one for each enabled matching package that is neither sold out nor already in the
 * player's list.
 */
#include "server/calls/conditional_offers.h"

#include "core/text_util.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"

namespace {

constexpr int kOfferHours = 24;

}  // namespace

void OfferConditionalPackages(CloudCall& call, const std::string& conditionType, const std::string& value) {
  UserInfo& user = *call.user();
  for (const Ref<MasterConditionalPackageShopItem>& package : MasterTable::Instance().ConditionalPackageShop) {
    if (!package || !package->Enabled || package->ConditionType != conditionType) continue;
    // A package without a condition matches any value of its type.
    if (!Util::IsNullOrEmptyOrNone(package->Condition) && package->Condition != value) continue;
    if (package->IsSoldOut(call.user())) continue;
    // The end date is not looked at, so an offer still listed blocks a second one even after it
    // has ended.
    const bool offered = user.CurConditionalPackages.Any(
        [&](const Ref<ConditionalPackageInfo>& offer) { return offer->PackageID == package->ID; });
    if (offered) continue;
    const int hours = package->ExtraInfos.GetOr("OfferHours", kOfferHours).To<int>();
    const auto offer = New<ConditionalPackageInfo>();
    offer->PackageID = package->ID;
    // An offer lasts at least an hour: OfferHours of 0 gives 1.
    offer->EndDate = ServerDateTime::FromServerTime(call.now.AddHours(std::max(hours, 1)));
    user.CurConditionalPackages.Add(offer);
  }
}
