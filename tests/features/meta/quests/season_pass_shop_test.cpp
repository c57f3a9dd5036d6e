#include "features/meta/quests/season_pass_shop.h"

#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "data/master/master_table.h"
#include "data/master/shop_banner.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// Within the season pass, which ends on the first of March.
class SeasonPassShopTest : public ScreenTest {
 protected:
  SeasonPassShopTest() { Util::SetServerTime(DateTime::ParseUtc("2027-01-13T12:00:00Z")); }
};

// Each line shows its heroes with the store's prices; a hero the player owns is marked and not sold, a line whose
// heroes are all the player's says so, and a buy goes to the store with the hero's product.
TEST_F(SeasonPassShopTest, TheLinesSellTheHeroesThePlayerLacksThroughTheStore) {
  const List<Ref<MasterSeasonPassShopLine>> lines = SeasonPassShop::Lines();
  ASSERT_GE(lines.Count(), 2);
  const List<Ref<MasterSeasonPassShopItem>> first = lines[0]->GetItems();
  ASSERT_GE(first.Count(), 2);
  hub->storePrices = {{first[0]->MarketItemID, "$1,234,567.99"}};
  user->allCards.RemoveAll([](const Ref<CardInfo>&) { return true; });
  user->AddNewCard(CardInfo::CreateMockCardInfo(900, first[1]->MasterCardID));
  const auto shop = Open<SeasonPassShop>("SeasonPassShop", [&](Handle<SeasonPassShop> s) { s->Init(user); });
  const auto rows = shop->lineList->GetAllItems<UIListItem_SeasonPassShopLine>();
  ASSERT_EQ(rows.Count(), lines.Count());
  const Handle<UIListItem_SeasonPassShopLine> line = rows[0];
  ASSERT_EQ(line->shopItems.Count(), first.Count());
  EXPECT_EQ(line->cardInfos.Count(), first.Count()) << "every hero to look at";
  EXPECT_EQ(line->shopItems[0]->price->GetText(), "$1,234,567.99");
  EXPECT_TRUE(line->shopItems[0]->buyBtn->IsActive());
  EXPECT_FALSE(line->shopItems[1]->buyBtn->IsActive()) << "owned";
  EXPECT_TRUE(line->shopItems[1]->owned->IsActive());
  EXPECT_TRUE(line->beforeAllCollectRoot->IsActive());
  Settle();
  Shot("season-pass-shop");

  line->shopItems[0]->Buy();
  EXPECT_EQ(hub->heard.Last(), "PurchaseProduct SeasonPassShop " + first[0]->MarketItemID);
  const int heard = hub->heard.Count();
  line->BuyItem(line->shopItems[1]);
  EXPECT_EQ(hub->heard.Count(), heard) << "an owned hero is not sent to the store";

  for (const Ref<MasterSeasonPassShopItem>& item : first) {
    user->AddNewCard(CardInfo::CreateMockCardInfo(901 + item->ID, item->MasterCardID));
  }
  shop->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});
  EXPECT_TRUE(line->allCollectRoot->IsActive());
  EXPECT_FALSE(line->beforeAllCollectRoot->IsActive());
  EXPECT_FALSE(rows[1]->allCollectRoot->IsActive()) << "the other line's heroes are not all owned";
}

// A line's heroes open in the card screen, and the shop's dialog, whose top and close would stand beside the card
// screen's own, steps out until the card screen closes.
TEST_F(SeasonPassShopTest, TheDialogStepsOutWhileALinesHeroesAreLookedAt) {
  const auto shop = Open<SeasonPassShop>("SeasonPassShop", [&](Handle<SeasonPassShop> s) { s->Init(user); });
  const auto rows = shop->lineList->GetAllItems<UIListItem_SeasonPassShopLine>();
  ASSERT_FALSE(rows.Empty());
  rows[0]->ShowCardInfos();
  Settle();
  const Handle<ScenePopupController> cards = Top();
  ASSERT_TRUE(cards && cards->GetName() == "CardMenu");
  EXPECT_FALSE(shop->IsActiveInScene());
  const List<SeenWidget> seen = frontEnd->VisibleWidgets();
  EXPECT_EQ(seen.Count([](const SeenWidget& widget) { return widget.node && widget.node->Name() == "close"; }), 1)
      << "one way out in sight";
  Shot("season-pass-shop-heroes");
  cards->Close();
  engine->StepFor(2);
  EXPECT_FALSE(Scenes::Find<CardMenu>()) << "the card screen closed";
  EXPECT_TRUE(shop->IsActiveInScene());
}

}  // namespace
