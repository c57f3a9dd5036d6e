/*
 * Fills the daily and weekly package rows of the store through one shared sequence, with the
 * differences left to overrides. Apply binds the row to its master package, sets the sold-out
 * state, and then calls the row's own steps for text, visibility, price and rewards. Those steps
 * read the typed info that Bind stores beside the base package, so Bind has to come first, and a
 * missing package ends the update with the row hidden. Store prices come back through a callback
 * and pass through PriceText.
 */
#include "features/shop/period_shop_rows.h"

#include "core/local_text.h"
#include "core/server_clock.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/master/tier_color.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

void PeriodShopItem::Apply(const Ref<UserInfo>& user) {
  package = Bind();
  if (!package) return SetActive(false);
  const bool soldOut = package->IsSoldOut(user);
  btn->SetInteractable(!soldOut);
  soldOutObj->SetActive(soldOut);
  marketId = package->MarketItemID;
  OnLocalize();
  if (shareGiftIcon) shareGiftIcon->SetActive(false);
  // Being sold out only disables the button and shows the cover; whether the row appears at all is
  // decided by Sells.
  SetActive(Sells(user));
  UpdatePrice();
  // This follows the price request so that a free daily row shows its word straight away, without
  // waiting for the store's answer.
  ShowPrice(user, soldOut);
  ShowRewards();
  if (grid) grid->Reposition();
}

void PeriodShopItem::UpdatePrice() {
  if (!package || !listener) return;
  const CallbackObject<std::string> answer =
      BindWeak([this](const std::string& text) { price->SetText(PriceText(text)); });
  listener->Send(EPopupMsg::GetIapPriceString, {package->MarketItemID, answer});
}

// The daily row.

Ref<MasterIAP_Package> DailyShopItem::Bind() {
  info = MasterTable::Instance().DailyShop.GetOr(id);
  return info;
}

// A free daily package keeps its word whatever the store answers for it, also when the answer comes late.
std::string DailyShopItem::PriceText(const std::string& storeText) const {
  return info && info->MarketPriceWon == 0 ? GetLocalStr("LABEL_ITEM_PRICE_FREE") : storeText;
}

bool DailyShopItem::Sells(const Ref<UserInfo>& user) const { return info->IsSellable(user, Util::GetServerTime()); }

void DailyShopItem::ShowPrice(const Ref<UserInfo>& user, bool soldOut) {
  const bool free = info->MarketPriceWon == 0;
  if (free) price->SetText(GetLocalStr("LABEL_ITEM_PRICE_FREE"));
  if (freeIcon) {
    freeIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_8", "button_icon_13"));
    freeIcon->SetActive(free);
  }
  if (priceTable) priceTable->Reposition();
  // The notice marks a free package that can still be taken, so it goes out once that package is
  // sold out.
  if (notiRoot) notiRoot->SetActive(free && !soldOut);
}

void DailyShopItem::ShowRewards() {
  for (int i = 0; i < itemBoxes.Count(); ++i) {
    // Boxes match rewards by position, so a hidden reward leaves its box off: with the second of
    // three hidden, boxes 0 and 2 show. Boxes past the end of the rewards get null and are
    // switched off too.
    const Ref<PackageInnerItem> reward = info->Rewards.GetOr(i);
    const bool shown = reward && !reward->Hidden;
    itemBoxes[i]->SetActive(shown);
    if (shown) itemBoxes[i]->SetBox(reward);
  }
}

void DailyShopItem::OnLocalize() {
  if (!info) return;
  if (title) title->SetText(info->GetName());
  if (!tooltip) return;
  std::string text = WithColorTag("FFD766", info->GetName());
  if (!info->SubTooltip.empty()) text += "\n" + GetLocalStr(info->SubTooltip);
  if (!info->HideRewardsTooltip) {
    const auto contents = info->Rewards.Select([](const auto& item) { return Ref<GeneralReward>(item); });
    text += "\n" + ClientUtil::GetRewardsInfoStr(contents, true);
  }
  if (info->Mileage > 0) text += "\n(" + FormatLocal("CODE_ACC_MILEAGE", info->Mileage) + ")";
  tooltip->SetDesc(text);
}

// The weekly row.

void WeeklyShopItem::Init(const Handle<ScenePopupController>& screen) {
  PeriodShopItem::Init(screen);
  // Only boxes active at this moment are collected, so Init has to run before ShowRewards switches
  // some off; a box inactive now is never filled later.
  itemBoxes = GetAllInChildren<ItemBox>().Where([](const Handle<ItemBox>& box) { return box->IsActiveInScene(); });
}

Ref<MasterIAP_Package> WeeklyShopItem::Bind() {
  info = MasterTable::Instance().WeeklyShop.GetOr(id);
  return info;
}

bool WeeklyShopItem::Sells(const Ref<UserInfo>& user) const { return info->IsSellable(user, Util::GetServerTime()); }

void WeeklyShopItem::ShowRewards() {
  // Hidden rewards are dropped before the boxes are filled, so unlike the daily row there is no
  // gap: with the second of three hidden, boxes 0 and 1 show.
  const List<Ref<PackageInnerItem>> shown =
      info->Rewards.Where([](const Ref<PackageInnerItem>& item) { return item && !item->Hidden; });
  for (int i = 0; i < itemBoxes.Count(); ++i) {
    itemBoxes[i]->SetActive(i < shown.Count());
    if (i < shown.Count()) itemBoxes[i]->SetBox(shown[i]);
  }
}

void WeeklyShopItem::OnLocalize() {
  if (!info) return;
  if (title) title->SetText(info->GetName());
  if (tooltip) tooltip->SetDesc(info->GetTooltip());
}
