#include "data/master/master_table.h"
#include "data/master/shop_banner.h"
#include "data/player/user_info.h"
#include "features/shop/mileage_shop.h"
#include "features/shop/purchase_popups.h"
#include "features/shop/shop_menu.h"
#include "platform/scene/scene.h"
#include "ui/screen_fixture.h"

namespace {

// A mileage good without a price is refused at the tap, as the server refuses it: how many the mileage buys cannot
// be told, and no count is asked for.
TEST_F(ScreenTest, AMileageGoodWithoutAPriceIsRefusedAtTheTap) {
  const Handle<ShopMenu> shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
  const Handle<ShopPage_Mileage> page = shop->GetInChildren<ShopPage_Mileage>(Search::WithInactive);
  ASSERT_TRUE(page);
  const Handle<MileageBuyBox> box =
      page->GetAllInChildren<MileageBuyBox>(Search::WithInactive).Find([](const Handle<MileageBuyBox>& each) {
        return each->mmsi != nullptr;
      });
  ASSERT_TRUE(box && box->mmsi);
  const int price = box->mmsi->CurrencyAmount;
  box->mmsi->CurrencyAmount = 0;
  page->Buy(box);
  Settle();
  box->mmsi->CurrencyAmount = price;
  EXPECT_TRUE(hub->heard.Contains("RequireToastMsg ShopMenu " + ClientUtil::GetLocalStr("SHOP_ITEM_NOT_FOR_SALE")))
      << Text::Join(hub->heard, "; ");
  EXPECT_FALSE(Scenes::Find<ReqBuyItemPopup>()) << "no count asked for";
}

}  // namespace
