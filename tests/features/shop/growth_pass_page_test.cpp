#include "features/shop/growth_pass_page.h"
#include "data/master/master_card_growth_pass.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/gacha/card_growth_pass.h"
#include "features/shop/shop_menu.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/screen_fixture.h"

namespace {

// The shop's page of hero passes lists the passes the player can use, counts their rewards due on its tab, and opens a
// pass at a tap; a player without a pass to use has no such tab.
TEST_F(ScreenTest, TheShopsHeroPassesListThePassesInUseAndOpenOneAtATap) {
  Connect();  // a new player holds Cole, whose pass runs
  const Ref<MasterCardGrowthPass> pass = MasterTable::Instance().MasterCardGrowthPass[0];
  ASSERT_TRUE(pass->Showable(user));
  const auto pageOf = [](const Handle<ShopMenu>& shop) {
    return shop->GetAllInChildren<ShopPage_CardGrowthPass>(Search::WithInactive).First();
  };
  Handle<ShopMenu> shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
  const Handle<ShopPage_CardGrowthPass> page = pageOf(shop);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->dataList, List<Ref<MasterCardGrowthPass>>{pass});
  const int due = pass->GetRemainRewardCount(user);
  ASSERT_GT(due, 0);
  EXPECT_TRUE(page->noti->IsActive());
  EXPECT_EQ(page->numNoti->GetText(), ToText(due));

  page->passList->GetAllItems<UIListItemCardGrowthPass>()[0]->OnChosen();
  Settle();
  EXPECT_TRUE(Scenes::Find<CardGrowthPassPopup>()) << "the pass, over the shop";

  pass->Enabled = false;
  shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
  EXPECT_FALSE(shop->GetAllInChildren<ShopPage_CardGrowthPass>(Search::WithInactive).Any([](const auto& each) {
    return each->GetNode()->IsActive() && !each->dataList.Empty();
  }));
  EXPECT_FALSE(shop->GetNode()->FindDeep("HeroPasses")) << "its tab goes";
  pass->Enabled = true;
}

}  // namespace
