/*
 * Runs one store row for a one-time package: whether it sells, what it shows and how it leaves
 * after a purchase. Init has to come before Apply, because it sets the listener, collects the
 * boxes and the layouts above the row, and gives the button the state that Apply compares against.
 * Apply then fills a selling row, hides one that was not selling before, or starts the reveal
 * routine for one just bought. The price arrives separately, as the listener's answer to a
 * message.
 */
#include "features/shop/one_time_shop_item.h"

#include "data/master/general_reward.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

bool OneTimeShopItem::Sells(const MasterOneTimeShopItem& package, const Ref<UserInfo>& user) {
  return !package.IsSoldOut(user) && package.IsBuyPrevItem(user);
}

void OneTimeShopItem::Init(const Handle<ScenePopupController>& screen) {
  listener = screen;
  itemBoxes = GetAllInChildren<ItemBox>(Search::WithInactive);
  parentTables.Clear();
  for (Handle<Node> up = GetNode()->Parent(); up; up = up->Parent()) {
    for (const Handle<LayoutContainer>& table : up->GetAll<LayoutContainer>()) parentTables.Add(table);
  }
  // Starting switched off makes the first Apply treat the row as not selling before, so a package
  // bought in an earlier session is hidden at once instead of playing the purchase animation.
  btn->SetInteractable(false);
}

void OneTimeShopItem::Apply(const Ref<UserInfo>& user) {
  info = MasterTable::Instance().OneTimeShop.GetOr(id);
  if (!info || !info->Enabled) {
    HideRow();
    return RepositionTables();
  }
  // The button remembers whether the row sold before this call: a row that stops selling was just bought.
  const bool wasBuyable = btn->IsInteractable();
  const bool buyable = Sells(*info, user);
  btn->SetInteractable(buyable);
  if (buyable) {
    marketId = info->MarketItemID;
    OnLocalize();
    UpdatePrice();
    const List<Ref<PackageInnerItem>> shown =
        info->Rewards.Where([](const Ref<PackageInnerItem>& item) { return !item->Hidden; });
    for (int i = 0; i < itemBoxes.Count(); ++i) {
      if (i < shown.Count()) {
        itemBoxes[i]->SetBox(shown[i]);
      } else {
        itemBoxes[i]->SetActive(false);
      }
    }
    if (grid) grid->Reposition();
    return;
  }
  if (!wasBuyable) {
    HideRow();
    return RepositionTables();
  }
  // Bought just now: the chain turns over to its next row while some row of it still sells, else the row shrinks away.
  bool chainSells = false;
  // With rows 1, 2 and 3 chained and 1 just bought, row 2 has a buy count of 0 and its previous
  // package bought, so the search stops there and the row flips. If no linked row passes both
  // tests, it shrinks.
  for (Handle<OneTimeShopItem> row = nextItem; row && !chainSells; row = row->nextItem) {
    const Ref<MasterOneTimeShopItem> package = MasterTable::Instance().OneTimeShop.GetOr(row->id);
    chainSells = package && package->GetBuyCount(user) == 0 && package->IsBuyPrevItem(user);
    if (row == this) break;  // a chain that loops back
  }
  if (chainSells && nextItem) {
    StartRoutine(FlipTo(nextItem), "reveal");
  } else {
    StartRoutine(ShrinkAway(), "reveal");
  }
}

void OneTimeShopItem::OnLocalize() {
  if (!info) return;
  title->SetText(info->GetName());
  if (tooltip) tooltip->SetDesc(info->GetTooltip());
}

void OneTimeShopItem::UpdatePrice() {
  if (!info || !listener) return;
  const CallbackObject<std::string> answer = BindWeak([this](const std::string& text) { price->SetText(text); });
  listener->Send(EPopupMsg::GetIapPriceString, {info->MarketItemID, answer});
}

void OneTimeShopItem::BuyItem() {
  if (info && listener) listener->Send(EPopupMsg::PurchaseProduct, {info->MarketItemID});
}

void OneTimeShopItem::HideRow() {
  if (badge) badge->SetActive(false);
  SetActive(false);
}

void OneTimeShopItem::RepositionTables() {
  for (const Handle<LayoutContainer>& table : parentTables) {
    if (table) table->Reposition();
  }
}

Routine OneTimeShopItem::ShrinkAway() {
  const Tween shrink = Tween::Scale(GetNode(), 0, kShrinkSeconds).Eased(Ease::InBack);
  while (shrink.IsRunning()) {
    // The layouts are laid out again on each frame of the shrink, so the neighbours close the gap
    // gradually.
    RepositionTables();
    co_await NextFrame();
  }
  RepositionTables();
  HideRow();
}

// The next row takes this one's place face down, with this one on its back; turning over shows it.
Routine OneTimeShopItem::FlipTo(Handle<OneTimeShopItem> next) {
  const Handle<Node> self = GetNode();
  const Handle<Node> other = next->GetNode();
  other->SetActive(true);
  other->SetLocalPosition({0, 0, 0});
  other->SetLocalEuler({0, 0, 0});
  other->SetLocalScale(1);
  other->SetLocalPosition(self->LocalPosition());
  self->SetParent(other, Keep::LocalPose);
  self->SetLocalPosition({0, 0, 0});
  self->SetLocalScale(1);
  self->SetLocalEuler({180, 0, 0});
  // This row is turned 180 inside a parent turned 180, so it still faces front when the flip
  // begins. The turn by -180 leaves the parent at 0 and this row at 180, on the back, where it can
  // be hidden.
  other->SetLocalEuler({180, 0, 0});
  co_await Tween::RotateBy(other, {-180, 0, 0}, kFlipSeconds).Eased(Ease::InOutBack).Delay(kFlipDelay);
  HideRow();
}
