/*
 * Checks what the season shop asks before it takes abyss tokens: an amount, a yes or no, or a
 * second warning. The fixture writes the running season into the player's record; each test then
 * picks an item by its index in the season's shop, opens the shelf that holds it and buys through
 * its row. The menu reads the same season record, so an item added to its shop before the menu
 * opens gets a row too.
 */
#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "data/client/rankings/abyss_crack_season.h"
#include "data/master/event_shop_item.h"
#include "data/master/gacha_table.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "features/meta/events/dungeon_event_shop.h"
#include "features/modes/abysscrack/abyss_crack_menu.h"
#include "features/modes/abysscrack/abyss_crack_pages.h"
#include "features/modes/abysscrack/abyss_crack_screen_fixture.h"
#include "features/shop/purchase_popups.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/lists/ui_list.h"

namespace {

// The running season's shop, with 130 tokens to spend and its first shelf open.
class AbyssCrackShop : public AbyssCrackScreenTest {
 protected:
  AbyssCrackShop() {
    season = AbyssCrackRanks::RunningSeason();
    const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
    record->MasterID = season->ID;
    record->DungeonEndDate = season->DungeonEndDate.ToServerTime();
    record->EndDate = season->EndDate.ToServerTime();
    record->IsOpen = true;
    record->Token = 130;
  }

  // The shop page of the menu, with the shelf of `item` on show.
  Handle<AbyssCrackShopMenu> OpenShop(int item) {
    const Handle<AbyssCrackMenu> menu = OpenMenu();
    menu->ShowShopPage();
    // Row() searches the list that the chosen shelf fills, so the item's own shelf has to be
    // selected and settled first.
    menu->shopMenu->OnTabSelected(season->Shop[item]->ShopPage);
    Settle();
    return menu->shopMenu;
  }

  // Rows are matched by the record they point to, not by name or price, so two items that look
  // alike are still told apart.
  Handle<UIListItem_EventShopItem> Row(const Handle<AbyssCrackShopMenu>& shop, int item) {
    return shop->shopItemList->GetAllItems<UIListItem_EventShopItem>().Find(
        [&](const auto& row) { return row->data == season->Shop[item]; });
  }

  // Gives a negative index when no item fits, which the tests rule out before they use it.
  int IndexOf(const std::function<bool(const EventShopItemBase&)>& which) {
    return season->Shop.FindIndex([&](const Ref<EventShopItemBase>& item) { return which(*item); });
  }

  Ref<MasterAbyssCrack> season;
};

TEST_F(AbyssCrackShop, AnItemOfSeveralAsksHowManyUpToWhatTheTokensPayFor) {
  const int gold = IndexOf([](const auto& item) { return item.CurrencyType == "AbyssToken" && item.SellCount > 1; });
  ASSERT_GE(gold, 0);
  const Handle<AbyssCrackShopMenu> shop = OpenShop(gold);
  shop->BuyItem(Row(shop, gold));
  Settle();
  const Handle<ReqBuyItemPopup> quantity = Top<ReqBuyItemPopup>();
  ASSERT_TRUE(quantity) << "the quantity pop-up";
  Shot("abyss-shop-quantity");
  // Whole-number division: at a price of 40, 130 tokens pay for 3 pieces and the 10 left over buy
  // nothing.
  EXPECT_EQ(quantity->buyLimit, 130 / season->Shop[gold]->CurrencyAmount);
  EXPECT_EQ(quantity->CurrencyValue, season->Shop[gold]->CurrencyAmount) << "priced by the piece";
}

TEST_F(AbyssCrackShop, AnItemOfOneIsAskedForByNameAndTooFewTokensSayHowManyAreMissing) {
  const int single = IndexOf([](const auto& item) { return item.CurrencyType == "AbyssToken" && item.SellCount == 1; });
  ASSERT_GE(single, 0);
  const Handle<AbyssCrackShopMenu> shop = OpenShop(single);
  const Handle<UIListItem_EventShopItem> row = Row(shop, single);
  shop->BuyItem(row);
  Settle();
  const Handle<YesNoPopupBox> ask = Top<YesNoPopupBox>();
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->desc->GetText(), FormatLocal("BUY_CONFIRM", row->title->GetText()));
  ask->Close();
  Settle();

  // The balance drops while the shop stays open, so the second purchase has to read it afresh. The
  // item must cost more than 5 for a shortage: at a price of 100 the box names 95.
  user->CurAbyssCrack->Token = 5;
  shop->BuyItem(row);
  Settle();
  const Handle<OkPopupBox> shortage = Top<OkPopupBox>();
  ASSERT_TRUE(shortage) << "no question, but what is missing";
  EXPECT_EQ(shortage->label->GetText(), FormatLocal("SHORTAGE_ABYSSTOKEN", season->Shop[single]->CurrencyAmount - 5));
}

TEST_F(AbyssCrackShop, ALegendTicketWarnsOnlyAPlayerWhoOwnsEveryLegendaryHero) {
  List<Ref<GachaTable>>& summons = MasterTable::Instance().GachaTable;  // the shipped game sells no tickets yet
  const int shipped = summons.Count();
  // Pads the table until row 69 exists, each new ID equal to its index, so that the ticket's
  // ProductValue has a summon to point to.
  while (summons.Count() <= 69) {
    const auto summon = New<GachaTable>();
    summon->ID = summons.Count();
    summon->ChanceType = "LegendOnly";
    summons.Add(summon);
  }
  const auto ticket = New<EventShopItemBase>();
  ticket->ProductType = "GachaTicket";
  ticket->ProductValue = 69;
  ticket->CurrencyType = "AbyssToken";
  // Within the 130 tokens, so the purchase leads to a question and not to the shortage box.
  ticket->CurrencyAmount = 100;
  ticket->SellCount = 1;
  ticket->ShopPage = 0;
  season->Shop.Add(ticket);
  const int index = season->Shop.Count() - 1;
  const auto askAndSayYes = [&](const Handle<AbyssCrackShopMenu>& shop) {
    shop->BuyItem(Row(shop, index));
    Settle();
    Top<YesNoPopupBox>()->OnYesClicked();
    Settle();
  };
  Handle<AbyssCrackShopMenu> shop = OpenShop(index);
  askAndSayYes(shop);
  EXPECT_FALSE(Top<YesNoPopupBox>()) << "a legend still to be had: bought at once";

  for (const Ref<MasterCard>& card : MasterTable::Instance().MasterCard) {
    if (card->isEnabled && card->Gachable && card->Tier == 3) {
      user->allCards.Add(CardInfo::CreateMockCardInfo(1000 + card->ID, card->ID, 1, 1, false, false, 0, -1, false));
    }
  }
  ASSERT_TRUE(OwnsEveryLegend(*user));
  askAndSayYes(shop);
  const Handle<YesNoPopupBox> warning = Top<YesNoPopupBox>();
  ASSERT_TRUE(warning) << "the second question";
  EXPECT_EQ(warning->desc->GetText(), GetLocalStr("buy_item_HasAllLegendCards"));
  // The season and the summon table outlive this test, so what it added is taken out again. Both
  // additions stand at the end of their lists, so the shipped entries keep their places.
  season->Shop.RemoveAt(index);
  while (summons.Count() > shipped) summons.RemoveAt(summons.Count() - 1);
}

}  // namespace
