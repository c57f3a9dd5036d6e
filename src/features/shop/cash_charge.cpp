/*
 * Shows the diamond products with their bonuses, both on a screen of their own and on a page of
 * the shop. Both hosts hold a CashChargingList, which passes the player, the screen and price
 * updates on to its items. An item takes its record from the master data in Init, and
 * UpdateUserInfo then works out the amounts through DiamondCount, so Init has to come first.
 * Prices are asked for by message and answered through a callback, and purchases are sent to the
 * listener.
 */
#include "features/shop/cash_charge.h"

#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/master/master_iap_item.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "features/meta/full_screen_notice.h"
#include "features/shop/shop_box.h"
#include "ui/framework/lists/stock_rows.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

const Color kFirstBonusGreen{0, 1, 0, 1};

// ProductValue already includes Extra, so the base is what remains: 110 with an Extra of 10 gives
// 100.
int BaseOf(const CashChargeShop& product) { return product.ProductValue - product.Extra; }

}  // namespace

// Both ratios apply to the base without Extra, and each bonus is rounded down by itself. With a
// base of 100, an Extra of 10 and both ratios at 0.5, the bonuses are 10 + 50 + 50 = 110 and the
// total is 210.
DiamondCount DiamondCount::Of(const CashChargeShop& product, const UserInfo& player) {
  const ConstValue& rules = *MasterTable::Const();
  DiamondCount count;
  count.base = BaseOf(product);
  count.extra = product.Extra;
  // The first-purchase bonus is counted per product: buying one leaves the bonus of the others in
  // place.
  if (!player.CashChargeHistory.Contains(product.ID)) {
    count.firstBonus = static_cast<int>(std::floor(rules.FirstPurchaseDiaAmountRatio * count.base));
  }
  if (player.IsMaxOverChargeCount()) {
    count.overChargeBonus = static_cast<int>(std::floor(rules.MaxDiaOverChargeAmountRatio * count.base));
  }
  return count;
}

// ---- a product ----

void CashChargingItem::Init(const Handle<ScenePopupController>& screen) {
  msi = MasterTable::Instance().CashChargeShop.GetOr(itemID);
  listener = screen;
  // The item hides itself and msi stays null, which the other methods test before they use it.
  if (!msi) return SetActive(false);  // the master data has no such product
  itemName->SetText(msi->GetName());
  value->SetText(Format("{0}", BaseOf(*msi)));
  // The ratio is the bonus on top of the base, so 1 is added to show the whole multiple: 0.5 reads
  // "x1.5".
  if (LBOverChargeTag) LBOverChargeTag->SetText(Format("x{0}", MasterTable::Const()->MaxDiaOverChargeAmountRatio + 1));
  UpdatePrice();
}

void CashChargingItem::UpdatePrice() {
  // Called from Init and again when the store's localized prices have loaded, so a later answer
  // replaces the earlier text.
  if (!msi || !listener) return;
  const CallbackObject<std::string> answer = BindWeak([this](const std::string& text) { price->SetText(text); });
  listener->Send(EPopupMsg::GetIapPriceString, {msi->MarketItemID, answer});
}

void CashChargingItem::UpdateUserInfo(const Ref<UserInfo>& player) {
  // Kept for OnLocalize, which runs the update again without being given a player, and for
  // ApplyAdditionalReward.
  userInfo = player;
  if (!msi) return;
  const DiamondCount diamonds = DiamondCount::Of(*msi, *player);
  const bool bought = player->CashChargeHistory.Contains(msi->ID);
  const int bonus = diamonds.Bonus();
  bonusValue->SetActive(bonus > 0);
  if (bonus > 0) {
    bonusValue->SetText(Format("+{0}", bonus));
    // Until the product has been bought, both labels are plain green to point out the
    // first-purchase bonus; afterwards they take the gradient and the default colour.
    for (const Handle<Label>& label : {bonusName, bonusValue}) {
      label->applyGradient = bought;
      label->SetColor(bought ? Color() : kFirstBonusGreen);
    }
  }
  // Laid out only after the bonus label has its text and visibility, since both can change the
  // room the row needs.
  table->Reposition();
  firstTag->SetActive(!bought);
  overChargeTag->SetActive(player->IsMaxOverChargeCount());
  UpdateTooltip(diamonds.extra, diamonds.firstBonus, diamonds.overChargeBonus);
  if (additionalReward) ApplyAdditionalReward();
}

void CashChargingItem::UpdateTooltip(int extraBonus, int firstBonus, int overChargeBonus) {
  if (!tooltip) return;
  // The name, the base amount and the mileage are always listed; a bonus gets a line only when it
  // is above zero, so the lines add up to the figures on the row.
  List<std::string> lines{"[FFD766]" + msi->GetName() + "[-]",
                          FormatLocal("ItemCountFormat", ClientUtil::GetLocalStr(msi->ProductType), BaseOf(*msi))};
  if (extraBonus > 0) lines.Add(FormatLocal("BonusCashCount", extraBonus));
  if (firstBonus > 0) lines.Add(FormatLocal("DESC_FIRST_BONUS", firstBonus));
  if (overChargeBonus > 0) lines.Add(FormatLocal("DESC_OVERCHARGE_BONUS", overChargeBonus));
  lines.Add("(" + FormatLocal("CODE_ACC_MILEAGE", msi->Mileage) + ")");
  tooltip->SetDesc(Text::Join(lines, "\n"));
}

void CashChargingItem::ApplyAdditionalReward() {
  // Hidden first, so that each early return below leaves no reward from an earlier update on show.
  additionalReward->SetActive(false);
  if (msi->Mileage < 1) return;
  // Only the first running event that adds a reward to this shop is used; others are ignored.
  const Ref<EnchantEvent> event = RulesHost::Get().GetCurrEvent().Find(
      [](const Ref<EnchantEvent>& each) { return each->Atb == "CashChargeShop" && each->Action == "AddReward"; });
  if (!event) return;
  const std::string type = event->Param.GetOr("RewardType").ToString();
  const float ratio = static_cast<float>(event->Param.GetOr("RewardValueRatio", 0.0).To<double>());
  // Rounded up, so a small product still earns something: a ratio of 0.5 on a mileage of 25 gives
  // 13. A missing ratio counts as 0 and shows nothing.
  const int amount = static_cast<int>(std::ceil(ratio * static_cast<float>(msi->Mileage)));
  // Abyss tokens are offered only while the player has an open abyss crack.
  if (amount < 1 || (type == "AbyssToken" && !(userInfo->CurAbyssCrack && userInfo->CurAbyssCrack->IsOpen))) return;
  const auto reward = New<GeneralReward>(type, amount);
  if (event->Param.Contains("Extra")) reward->Extra = event->Param["Extra"].To<int>();
  additionalReward->SetActive(true);
  additionalReward->Apply(reward);
}

void CashChargingItem::OnLocalize() {
  if (!msi) return;
  itemName->SetText(msi->GetName());
  // The tooltip is built from localized texts, so it has to be composed again along with the
  // bonuses.
  if (userInfo) UpdateUserInfo(userInfo);
}

void CashChargingItem::BuyItem() {
  if (msi && listener) listener->Send(EPopupMsg::PurchaseProduct, {msi->MarketItemID});
}

// ---- the list ----

void CashChargingList::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  // The items look up their products here; UpdateUserInfo would skip those that have none yet.
  for (const Handle<CashChargingItem>& item : items) item->Init(screen);
  UpdateUserInfo(player);
}

void CashChargingList::UpdateUserInfo(const Ref<UserInfo>& player) {
  for (const Handle<CashChargingItem>& item : items) item->UpdateUserInfo(player);
}

void CashChargingList::UpdatePrice() {
  for (const Handle<CashChargingItem>& item : items) item->UpdatePrice();
}

// ---- the screen ----

void CashChargingStation::Init(const Ref<UserInfo>& player, bool hideShopLink) {
  user = player;
  list->Init(player, Handle<ScenePopupController>(this));
  hideGoToShop = hideShopLink;
  GoToShopRoot->SetActive(!hideShopLink);
  if (hideShopLink) desc->SetWidth(300);
}

void CashChargingStation::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // A closed station no longer reacts by itself, but the base class still gets the message below.
  if (!sceneClosed) {
    if (msg == EPopupMsg::UserInfoUpdated) list->UpdateUserInfo(user);
    if (msg == EPopupMsg::PriceLocalizationLoaded) list->UpdatePrice();
    // The shop is recognised by its sender's name. The station hides when the shop opens and comes
    // back when it closes, so the two do not show together.
    if ((msg == EPopupMsg::Opened || msg == EPopupMsg::Closed) && sender && sender->GetName() == "ShopMenu") {
      SetActive(msg == EPopupMsg::Closed);
    }
  }
  ScenePopupController::OnMessage(sender, msg, param);
}

// The shop opens on its time-limited packages, its page "TimeLimitPackageGroup"; the station waits hidden below it
// until it closes.
void CashChargingStation::GoToShop() {
  // The flag starts as true, so the link does nothing until Init has allowed it.
  if (hideGoToShop) return;
  FullScreenNotice::OnLink({"GoToShop", kTimeLimitPackagesLink}, user, Handle<ScenePopupController>(this));
}

// ---- the shop's page ----

void ShopPage_CashCharge::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  ShopPageBase::Init(player, screen);
  list->Init(player, screen);
  // The whole multiple again, as on the items' tags; UpdateUserInfo puts it into the title, so it
  // must be set before that runs.
  overChargeRatio = MasterTable::Const()->MaxDiaOverChargeAmountRatio + 1;
  overChargeTooltipBtn->SetDesc(FormatLocal("TOOLTIP_DIA_OVERCHARGE", overChargeRatio));
  overChargeTooltipBtn->descTextOverride = true;
}

void ShopPage_CashCharge::UpdateUserInfo(const Ref<UserInfo>& player) {
  ShopPageBase::UpdateUserInfo(player);
  const int most = MasterTable::Const()->MaxDiaOverChargeCount;
  // The count is capped for display: 12 charges with a limit of 10 read "10/10" and fill the
  // gauge. A limit of 0 leaves the gauge empty and avoids a division by zero.
  const int counted = std::min(player->DiaOverChargeCount, most);
  overChargeGauge->SetValue(most > 0 ? static_cast<float>(counted) / static_cast<float>(most) : 0);
  overChargeCountLabel->SetText(Format("{0}/{1}", counted, most));
  overChargeTitleLabel->SetText(
      FormatLocal(player->IsMaxOverChargeCount() ? "LABEL_DIA_MAX_OVERCHARGE_COUNTER" : "LABEL_DIA_OVERCHARGE_COUNTER",
                  overChargeRatio));
  // The effect follows the same test that grants the over-charge bonus in DiamondCount::Of, so the
  // page and the items' amounts agree.
  overChargeGaugeEffect->SetActive(player->IsMaxOverChargeCount());
  list->UpdateUserInfo(player);
}

void ShopPage_CashCharge::UpdatePrice() {
  ShopPageBase::UpdatePrice();
  list->UpdatePrice();
}
