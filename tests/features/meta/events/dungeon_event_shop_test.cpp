#include "features/meta/events/dungeon_event_shop.h"

#include "base/scope_exit.h"
#include "data/master/event_shop_item.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

Ref<EventShopItemBase> Item(const std::string& product, int amount, int sellCount) {
  const auto item = New<EventShopItemBase>();
  item->ProductType = product;
  item->ProductValue = amount;
  item->CurrencyType = "DungeonEventToken";
  item->CurrencyAmount = 40;
  item->SellCount = sellCount;
  return item;
}

// A row of an event's shop by what the player has bought of it: sold out with its button greyed under the mark, the
// count left while some are, no count for an item without a limit however often it was bought, and a locked row with
// its lock and a dead button but no sold-out mark. A row sold out after a purchase loses its count.
TEST_F(ScreenTest, AnEventShopRowShowsWhatIsLeftOfItsItemAndGreysItsButtonWhenItIsGone) {
  const Ref<MasterDungeonEvent> event =
      MasterTable::Instance().MasterDungeonEvent.Find([](const auto& each) { return !each->Shop.Empty(); });
  ASSERT_TRUE(event);
  const List<Ref<EventShopItemBase>> shipped = event->Shop;
  ScopeExit restore([&] { event->Shop = shipped; });
  event->Shop = {Item("Gold", 3000, 3), Item("Gold", 3000, 3), Item("Stamina", 20, 0)};

  const auto shop = Open<DungeonEventShop>("DungeonEventShop", [&](Handle<DungeonEventShop> opened) {
    opened->NpcFuncPopup::Init(user, {}, {});
    opened->Init(event, user);
  });
  ASSERT_TRUE(shop);
  const List<Handle<UIListItem_EventShopItem>> rows = shop->shopItemList->GetAllItems<UIListItem_EventShopItem>();
  ASSERT_EQ(rows.Count(), 3);
  const List<int> history{3, 1, 5};
  for (int i = 0; i < rows.Count(); ++i) rows[i]->Init(user, event->ID, i, history, false);
  Settle();

  struct Expected {
    bool buyable, soldOut, counted;
    std::string count;
  };
  const Expected expected[] = {{false, true, false, ""}, {true, false, true, "2 left"}, {true, false, false, ""}};
  for (int i = 0; i < rows.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(rows[i]->buyBtn->IsActive()) << "the button stays, greyed when it cannot be pressed";
    EXPECT_EQ(rows[i]->buyBtn->IsInteractable(), expected[i].buyable);
    EXPECT_EQ(rows[i]->soldOut->IsActive(), expected[i].soldOut);
    EXPECT_EQ(rows[i]->purchaseCnt->IsActive(), expected[i].counted);
    if (expected[i].counted) EXPECT_EQ(rows[i]->purchaseCnt->GetText(), expected[i].count);
  }
  EXPECT_EQ(rows[0]->title->GetText(), ClientUtil::GetLocalStr("Gold")) << "captioned by the product's kind";

  rows[1]->Init(user, event->ID, 1, history, true);
  EXPECT_TRUE(rows[1]->lockedRoot->IsActive());
  EXPECT_FALSE(rows[1]->buyBtn->IsInteractable());
  EXPECT_FALSE(rows[1]->soldOut->IsActive()) << "locked is not sold out";

  rows[1]->Init(user, event->ID, 1, history, false);
  rows[1]->SoldOut();
  EXPECT_FALSE(rows[1]->buyBtn->IsInteractable());
  EXPECT_TRUE(rows[1]->soldOut->IsActive());
  EXPECT_FALSE(rows[1]->purchaseCnt->IsActive());
  Settle();
  Shot("event-shop-rows");
}

}  // namespace
