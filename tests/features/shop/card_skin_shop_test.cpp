#include "features/shop/card_skin_shop.h"

#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_iap_package.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/shop/shop_menu.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

using CardSkinShopTest = ScreenTest;

// A group's packages each show the look of their first look reward, the hero it dresses and their contents but the
// hidden ones; a hero the player lacks is named in grey with the package's word for it, a bought package is sold, and
// a buy goes to the store.
TEST_F(CardSkinShopTest, TheLooksOfAGroupShowTheirHeroTheirContentsAndGoToTheStore) {
  const List<Ref<MasterTimeLimitShopItem>> packages = CardSkinBuyPopup::PackagesOf("WinterLooks");
  ASSERT_EQ(packages.Count(), 2);
  EXPECT_TRUE(CardSkinBuyPopup::PackagesOf("NoSuchGroup").Empty());
  const Ref<MasterTimeLimitShopItem> cole = packages[0];
  cole->Rewards[2]->Hidden = true;
  hub->storePrices = {{cole->MarketItemID, "$7.99"}};
  const Ref<MasterCardSkin> look = MasterTable::Instance().MasterCardSkin[cole->Rewards[0]->RewardValue];
  user->allCards.RemoveAll([&](const Ref<CardInfo>& card) { return card->MasterCardID == look->CardID; });
  user->TimeLimitShopHistory.Add(packages[1]->ID);
  const auto popup =
      Open<CardSkinBuyPopup>("CardSkinBuyPopup", [&](Handle<CardSkinBuyPopup> p) { p->Init("WinterLooks", user); });
  const auto rows = popup->itemList->GetAllItems<UIListItemCardSkinShopItem>();
  ASSERT_EQ(rows.Count(), 2);
  const Handle<UIListItemCardSkinShopItem> row = rows[0];
  EXPECT_EQ(row->GetSkinInfo(), look);
  ASSERT_TRUE(row->GetCardInfo());
  EXPECT_EQ(row->GetCardInfo()->ID, look->CardID);
  EXPECT_EQ(row->skinName->GetText(), look->GetName());
  EXPECT_EQ(row->price->GetText(), "$7.99");
  EXPECT_EQ(row->rewardList.Count([](const Handle<ItemBox>& box) { return box->IsActive(); }), 2) << "one hidden";
  EXPECT_EQ(row->cardName->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1})) << "the hero is not the player's";
  EXPECT_NE(row->tooltip->TOOLTIP_STRING.find("You do not have " + row->cardName->GetText()), std::string::npos)
      << row->tooltip->TOOLTIP_STRING;
  EXPECT_FALSE(row->soldOut->IsActive());
  EXPECT_TRUE(rows[1]->soldOut->IsActive()) << "bought once";
  Settle();
  Shot("look-packages");

  row->Buy();
  EXPECT_EQ(hub->heard.Last(), "PurchaseProduct CardSkinBuyPopup " + cole->MarketItemID);
  user->AddNewCard(CardInfo::CreateMockCardInfo(900, look->CardID));
  user->TimeLimitShopHistory.Add(cole->ID);
  popup->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});
  EXPECT_EQ(row->cardName->GetColor(), (Color{1, 1, 1, 1}));
  EXPECT_EQ(row->tooltip->TOOLTIP_STRING.find("You do not have"), std::string::npos);
  EXPECT_TRUE(row->soldOut->IsActive());
  cole->Rewards[2]->Hidden = false;
}

// A set bought in the shop pays its set price, and a refusal reaches the toast as the server words it, not looked up.
TEST_F(CardSkinShopTest, ASetsPurchaseRefusedToastsTheServersMessageAsItCame) {
  user->Cash = 99'999;
  const auto shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
  ASSERT_TRUE(shop);
  driver->Tap("TimeLimitPackageGroup");
  Settle();
  driver->Tap("CARD_SKIN_PACKAGE2");
  Settle();
  driver->Tap("skinSet1/buySet");
  Settle();
  driver->Tap("yes");
  Settle();
  ASSERT_FALSE(offline->calls.Empty());
  ASSERT_EQ(offline->calls.Last().function, "BuyCardSkinSet");
  offline->calls.Last().finish({.failed = true, .error = "SKIN_OWNED"});
  Settle();
  ASSERT_FALSE(hub->toasts.Empty());
  EXPECT_EQ(hub->toasts.Last(), "SKIN_OWNED");
}

}  // namespace
