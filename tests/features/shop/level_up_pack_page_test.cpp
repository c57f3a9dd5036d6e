#include "data/master/master_level_up_pack.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/shop/level_up_pack.h"
#include "features/shop/shop_menu.h"
#include "platform/scene/scene.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/widget.h"
#include "ui/screen_fixture.h"

namespace {

// A buyer who has taken the first three rows of a long pack finds the first row still to take second from the top,
// the taken row before it at the top, as the page is first shown.
TEST_F(ScreenTest, TheLevelUpPackOpensWithTheFirstRowToTakeSecondFromTheTop) {
  Connect();
  List<Ref<MasterLvUPPackageReward>>& rows = MasterTable::Instance().MasterLvUPPackageReward;
  const Ref<MasterLvUPPackageReward> last = rows.FindLast([](const auto& row) { return row->Step == 1; });
  for (int level = 30; level <= 60; level += 5) {
    const auto row = New<MasterLvUPPackageReward>(*last);
    row->ID = 100 + level;
    row->Condition = level;
    rows.Add(row);
  }
  user->Level = 25;
  user->LevelUpPackShopHistory = {0};
  user->LevelUpPackRewardRecord = {0, 1, 2};
  const Handle<ShopMenu> shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
  shop->OnLink({"Growth"});
  Settle();
  const Handle<ShopPage_LevelUp> page =
      shop->GetAllInChildren<ShopPage_LevelUp>().Find([](const auto& each) { return !each->isChapter; });
  ASSERT_TRUE(page);
  ASSERT_GE(page->createdItems.Count(), 4);
  ASSERT_TRUE(page->createdItems[3]->takeBtn->IsActive() && !page->createdItems[3]->takenBtn->IsActive());
  const Handle<Node> view = page->scrollView->GetNode();
  const float top = page->createdItems[2]->GetNode()->Get<Widget>()->BoundsIn(view).Top();
  EXPECT_NE(page->scrollView->Scroll().y, 0) << "the list has moved";
  EXPECT_NEAR(top, page->scrollView->LocalRect().Top(), 1);
  Shot("level-up-pack-first-scroll");
}

// Below a level row's heading stands the same "Complete" line on every row, reached or not.
TEST_F(ScreenTest, ALevelUpPacksRowsAllReadComplete) {
  Connect();
  user->Level = 2;
  const Handle<ShopMenu> shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
  shop->OnLink({"Growth"});
  Settle();
  const Handle<ShopPage_LevelUp> page =
      shop->GetAllInChildren<ShopPage_LevelUp>().Find([](const auto& each) { return !each->isChapter; });
  ASSERT_TRUE(page);
  const auto shown = page->createdItems.Where([](const auto& row) { return row->GetNode()->IsActive(); });
  ASSERT_GE(shown.Count(), 2);
  for (const Handle<LevelUpPackItem>& row : shown) {
    EXPECT_EQ(row->conditionDesc->GetText(), "Complete") << row->conditionLabel->GetText();
  }
  Shot("level-up-pack-goals");
}

}  // namespace
