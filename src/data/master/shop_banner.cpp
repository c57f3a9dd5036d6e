/*
 * Decides whether shop banners, mileage goods and season cards are shown or sold to a player.
 * ShopBanner::IsShowable checks the banner's own switch and image, then its subject through
 * IsBannerSubjectAvailable, and last the chapter and mode the player must have reached. The items
 * weigh their sale window against what the player already owns, and a shop line answers by asking
 * the items that GetItems resolves from its IDs.
 */
#include "data/master/shop_banner.h"

#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/open_condition.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"

namespace {

bool IsBannerSubjectAvailable(const ShopBanner& banner, const Ref<UserInfo>& user, DateTime now) {
  if (!banner.MarketItemIDs.Empty()) {
    return banner.MarketItemIDs.Any([&](const std::string& id) {
      const auto item = Tables().GetIAPItem(id, false);
      // An ID without a product counts as not sellable, so the banner can still show for another
      // product in its list.
      return item && item->IsSellable(user, now);
    });
  }
  if (!banner.EventSetIDs.Empty()) {
    return RulesHost::Get().GetCurrEvent().Any(
        [&](const auto& event) { return banner.EventSetIDs.Contains(event->SetID); });
  }
  if (banner.ShowDuaringSeasonPass) return user->CurSeasonPass && user->CurSeasonPass->EndDate > Util::GetServerTime();
  return Util::CheckOpenTime(banner.BeginDate, banner.EndDate);
}

}  // namespace

bool ShopBanner::IsShowable(const Ref<UserInfo>& user, DateTime now) const {
  if (!Enabled || Img.empty() || !IsBannerSubjectAvailable(*this, user, now)) return false;
  if (ReqChapterOpen > 0 && !user->CheckOutpostClear(Tables().MasterOutpost[ReqChapterOpen])) return false;
  if (ReqOpenMod.empty()) return true;
  // Unlike other content, a banner that names an unknown mode stays hidden.
  const auto condition =
      FindRow(Tables().OpenCondition, [this](const OpenCondition& row) { return row.GameMod == ReqOpenMod; });
  return condition && user->CheckOpen(condition);
}

bool MasterMileageShopItem::IsSellable(const Ref<UserInfo>& user, DateTime now) const {
  const auto isOwnedCardBack = [&](const Ref<GeneralReward>& reward) {
    return reward->RewardType == "CardBack" && user->CardBackList.Contains(reward->RewardValue);
  };
  // One card back the player already has takes the whole item off sale, even if it grants other
  // things too.
  return Enabled && IsWithinWindow(BeginDate, EndDate, now) && !ExtraReward.Any(isOwnedCardBack);
}

bool MasterSeasonPassShopItem::IsSellable(const Ref<UserInfo>& user, DateTime now) const {
  return Enabled && !OwnsMasterCard(user, MasterCardID) && IsWithinWindow(BeginDate, EndDate, now);
}

Ref<MasterCard> MasterSeasonPassShopItem::GetMasterCard() const { return FindByID(Tables().MasterCard, MasterCardID); }

List<Ref<MasterSeasonPassShopItem>> MasterSeasonPassShopLine::GetItems() const {
  return RowsWithIDs(Tables().MasterSeasonPassShop, ShopItems);
}

bool MasterSeasonPassShopLine::AllCollect(const Ref<UserInfo>& user) const {
  // Ownership of the card counts, not its purchase here.
  return GetItems().All([&](const auto& item) { return OwnsMasterCard(user, item->MasterCardID); });
}

// One enabled item is enough; sale windows play no part.
bool MasterSeasonPassShopLine::IsEnabled() const { return GetItems().Any(&MasterData::Enabled); }
