/*
 * Sells the guild shop's items and raises the shop's level. A purchase runs from the row's Buy
 * through a confirmation to Purchase, which calls the server, and the upgrade popup makes its own
 * call. Both put the father's wait box around the call and show a refusal as a toast. The level is
 * read from the player's GuildInfo, and GuildInfoUpdated makes the open popups read it again.
 */
#include "features/guild/guild_shop_popup.h"

#include "data/master/general_reward.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/guild_info.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/guild/guild_permission.h"
#include "platform/scene/engine.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

// No player or no guild counts as level 0, so an item that needs level 1 or more stays covered.
int ShopLevel(const Ref<UserInfo>& user) { return user && user->GuildInfo ? user->GuildInfo->ShopLevel : 0; }

}  // namespace

void UIListItemGuildShop::Apply(const Ref<MasterGuildShopItem>& item) {
  UIListItem::Apply(item);
  title->SetText(item->GetName());
  price->SetText(ToText(item->Price));
  reqLevel->SetText(ClientUtil::GetLocalStr("BUY_REQ_LEVEL", false, item->MinGuildShopLevel));
  itemBox->SetBox(item->Reward);
  // The cover lies over the item box, so it is given the same tooltip. This must follow SetBox,
  // which comes first so that the box is already set for this item.
  if (blockerTooltip && itemBox->tooltip) blockerTooltip->TOOLTIP_STRING = itemBox->tooltip->TOOLTIP_STRING;
}

void UIListItemGuildShop::OnUpdateGuildInfo() {
  // Needs `data`, so the row must have been applied before. A shop at exactly the required level
  // uncovers the item.
  reqLevelBlocker->SetActive(ShopLevel(_userInfo) < data->MinGuildShopLevel);
}

void UIListItemGuildShop::Buy() {
  // The level is tested here too, so a purchase doesn't depend on the cover alone. The points are
  // checked before the player is asked to confirm.
  if (ShopLevel(_userInfo) < data->MinGuildShopLevel) return;
  if (!_userInfo->OnUsing("GuildPoint", data->Price, {.listener = listener.Lock()})) return;
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("BUY_CONFIRM", false, data->GetName()), listener.Lock(),
                                BindWeak([this] { Purchase(); }));
}

void UIListItemGuildShop::Purchase() {
  // The reply works through this handle and not through the row, so it doesn't need the row to
  // exist any longer. If the shop itself has gone, the reply is dropped.
  const Handle<ScenePopupController> shop = listener;
  shop->SendToFather(EPopupMsg::WaitBoxOn);
  _userInfo->CallCloudFunction("BuyGuildShopItem", {{"ShopItemID", data->ID}}, [shop](const CloudResult& result) {
    if (!shop) return;
    // Taken down before the result is looked at, so that a refusal doesn't leave the wait box up.
    shop->SendToFather(EPopupMsg::WaitBoxOff);
    if (!result.Succeeded()) {
      return shop->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
    }
    // Started on the engine's host, so the routine that shows the rewards isn't run by the row or
    // the shop.
    Engine::Current().Host().StartRoutine(
        ClientUtil::ShowRewardPopup(shop.Lock(), result.reply.GetOr("Rewards", List<Value>()).AsList()));
    shop->Send(EPopupMsg::NewUserInfoReceived);
  });
}

void GuildShopPopup::Init(const Ref<UserInfo>& player) {
  user = player;
  upgradeBtn->SetActive(GuildPermissionChecker::Check("UpgradeGuildShop", user));
  List<Ref<MasterGuildShopItem>> items = MasterTable::Instance().MasterGuildShopItem;
  items.SortBy([](const Ref<MasterGuildShopItem>& item) { return item->Order; });
  shopItemList->Apply(items, user, this);
  // Has to come after the list is filled, because it sets the cover on each existing row.
  OnUpdateGuildInfo();
}

void GuildShopPopup::OnUpdateGuildInfo() {
  if (!user || !user->GuildInfo) return;
  shopLevelLabel->SetText(Format("Lv. {0}", user->GuildInfo->ShopLevel));
  for (const Handle<UIListItemGuildShop>& row : shopItemList->GetAllItems<UIListItemGuildShop>()) {
    row->OnUpdateGuildInfo();
  }
}

void GuildShopPopup::ShowGuildShopUpgradePopup() {
  ClientUtil::LoadScene<GuildShopUpgradePopup>(
      "GuildShopUpgradePopup", [player = user](auto popup) { popup->Init(player); }, this);
}

void GuildShopPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  GuildSubMenu::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::GuildInfoUpdated) OnUpdateGuildInfo();
}

void GuildShopUpgradePopup::Init(const Ref<UserInfo>& player) {
  user = player;
  OnUpdateGuildInfo();
}

void GuildShopUpgradePopup::OnUpdateGuildInfo() {
  if (!user || !user->GuildInfo) return;
  const int level = user->GuildInfo->ShopLevel;
  // The row of the next level holds the price of reaching it: at level 3 the row for 4 is looked
  // up. When there is none, the shop is at its highest level and the other root is shown.
  const Ref<MasterGuildShop> next = MasterTable::Instance().MasterGuildShop.Find(
      [&](const Ref<MasterGuildShop>& row) { return row->Level == level + 1; });
  upgradeRoot->SetActive(bool(next));
  maxLevelRoot->SetActive(!next);
  if (next) {
    nowLevel->SetText(Format("Lv.{0}", level));
    nextLevel->SetText(Format("Lv.{0}", level + 1));
    price->SetText(ToText(next->UpgradePrice));
  } else {
    maxNowLevel->SetText(Format("Lv.{0}", level));
  }
}

void GuildShopUpgradePopup::UpgradeGuildShop() {
  // Checked again at the press, apart from the button that GuildShopPopup hides, and answered with
  // a toast that names the missing permission.
  if (!GuildPermissionChecker::Check("UpgradeGuildShop", user)) {
    return Send(EPopupMsg::RequireToastMsg, {GuildPermissionChecker::NeedPermissionToast("UpgradeGuildShop")});
  }
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("UpgradeGuildShop", {}, Bind([this](const CloudResult& result) {
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              return Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                            }
                            Send(EPopupMsg::GuildInfoUpdated);
                            // Chosen after the update is sent. A hidden upgradeRoot means that the
                            // level stands in maxNowLevel, so the effect goes there.
                            Celebrate(upgradeRoot->IsActive() ? nextLevel : maxNowLevel);
                          }));
}

void GuildShopUpgradePopup::Celebrate(const Handle<Label>& level) {
  if (upgradeEffect) Instantiate(upgradeEffect, level->GetNode())->SetActive(true);
}

void GuildShopUpgradePopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::GuildInfoUpdated) OnUpdateGuildInfo();
}
