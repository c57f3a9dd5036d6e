/*
 * Drives the guild shop and its upgrade pop-up against an offline host, checking both what is
 * drawn and which server calls go out. Both tests share one user and guild: they change points,
 * role or shop level directly, then press a button or send a message so that the pop-up reads the
 * new values. Calls are taken from the host by name, and the upgrade's reply is finished by hand.
 */
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/guild/guild_permission.h"
#include "features/guild/guild_screen_fixture.h"
#include "features/guild/guild_shop_popup.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"

namespace {

class GuildShopScreens : public GuildScreens {
 protected:
  GuildShopScreens() { user->GuildInfo = GuildOf(user->objectId, ""); }
};

TEST_F(GuildShopScreens, ItemsAboveTheShopsLevelAreCoveredAndAPurchaseIsPaidInGuildPointsAfterAQuestion) {
  List<Ref<MasterGuildShopItem>>& items = MasterTable::Instance().MasterGuildShopItem;
  items.Reverse();  // the shop goes by each item's order, not the table's
  const auto shop = Open<GuildShopPopup>("GuildShopPopup", [&](auto opened) { opened->Init(user); });
  const auto rows = shop->shopItemList->GetAllItems<UIListItemGuildShop>();
  ASSERT_GE(rows.Count(), 3);
  for (int i = 1; i < rows.Count(); ++i) EXPECT_LT(rows[i - 1]->GetData()->Order, rows[i]->GetData()->Order);
  EXPECT_FALSE(shop->upgradeBtn->IsActive()) << "an ordinary member";
  const Handle<UIListItemGuildShop> open = rows[0];
  const Handle<UIListItemGuildShop> covered = rows.Last();
  // Without an item above the guild's level, the cover and refusal checks below would prove
  // nothing.
  ASSERT_GT(covered->GetData()->MinGuildShopLevel, user->GuildInfo->ShopLevel);
  EXPECT_TRUE(covered->reqLevelBlocker->IsActive());
  EXPECT_FALSE(open->reqLevelBlocker->IsActive());
  Shot("guild-shop");

  // Exactly the price, so a lack of points cannot be what stops this purchase; only the level can.
  user->GuildPoint = covered->GetData()->Price;
  covered->Buy();
  Settle();
  EXPECT_FALSE(Top<YesNoPopupBox>()) << "the shop is not there yet";

  // One point short brings the shortage message; the exact price, set next, is enough to reach the
  // question.
  user->GuildPoint = open->GetData()->Price - 1;
  open->Buy();
  EXPECT_TRUE(offline->shown.starts_with("ok: ")) << "the shortage";
  user->GuildPoint = open->GetData()->Price;
  open->Buy();
  Settle();
  ASSERT_TRUE(Top<YesNoPopupBox>());
  Top<YesNoPopupBox>()->OnYesClicked();
  const TestPlayerHost::Call buy = TakeCall("BuyGuildShopItem");
  EXPECT_EQ(buy.parameters["ShopItemID"].As<int>(), open->GetData()->ID);

  // A level equal to the item's minimum already uncovers it. The open shop is redrawn through the
  // message that follows.
  user->GuildInfo->ShopLevel = covered->GetData()->MinGuildShopLevel;
  shop->Send(EPopupMsg::GuildInfoUpdated);
  EXPECT_FALSE(covered->reqLevelBlocker->IsActive());
  EXPECT_EQ(shop->shopLevelLabel->GetText(), Format("Lv. {0}", covered->GetData()->MinGuildShopLevel));
}

TEST_F(GuildShopScreens, TheUpgradeShowsTheNextLevelsPriceOrTheHighestAndIsOnlyForTheRightfulRoles) {
  const List<Ref<MasterGuildShop>>& levels = MasterTable::Instance().MasterGuildShop;
  const auto upgrade = Open<GuildShopUpgradePopup>("GuildShopUpgradePopup", [&](auto opened) { opened->Init(user); });
  EXPECT_TRUE(upgrade->upgradeRoot->IsActive());
  EXPECT_EQ(upgrade->nowLevel->GetText(), "Lv.1");
  EXPECT_EQ(upgrade->nextLevel->GetText(), "Lv.2");
  // The price sits with the level being reached: going from Lv.1 to Lv.2 costs what the second
  // entry, index 1, says.
  EXPECT_EQ(upgrade->price->GetText(), ToText(levels[1]->UpgradePrice));
  Shot("guild-shop-upgrade");
  upgrade->UpgradeGuildShop();
  EXPECT_EQ(hub->toasts.Last(), GuildPermissionChecker::NeedPermissionText("UpgradeGuildShop"));
  EXPECT_TRUE(offline->calls.Empty());

  // The pop-up stays open and gets no message, so the role has to be read at the press itself.
  user->GuildInfo->GetGuildUser(user->objectId)->Role = "Master";
  upgrade->UpgradeGuildShop();
  const TestPlayerHost::Call call = TakeCall("UpgradeGuildShop");
  // Set before the reply is finished, because the reply here carries no guild and the pop-up
  // redraws from the user's own.
  user->GuildInfo->ShopLevel = levels.Last()->Level;  // as the reply's guild leaves it
  call.finish(Answered({}));
  Settle();
  EXPECT_FALSE(upgrade->upgradeRoot->IsActive());
  EXPECT_TRUE(upgrade->maxLevelRoot->IsActive());
  EXPECT_EQ(upgrade->maxNowLevel->GetText(), Format("Lv.{0}", levels.Last()->Level));
  Shot("guild-shop-max");
}

}  // namespace
