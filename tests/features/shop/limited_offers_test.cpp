#include "core/server_clock.h"
#include "data/master/enchant_event.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/master/purchase_cooltime.h"
#include "data/master/record_helpers.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "features/shop/period_shop_rows.h"
#include "features/shop/purchase_popups.h"
#include "features/shop/shop_box.h"
#include "features/shop/shop_menu.h"
#include "features/shop/shop_pages.h"
#include "features/shop/step_up_shop.h"
#include "features/shop/time_limit_shop.h"
#include "platform/scene/scene.h"
#include "platform/scene/seen_places.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/screen_fixture.h"

namespace {

using State = UIListItem_ShopBox::ShopBoxState;

// Time-limited packages of set 7, sold while the player's set runs: step 0 is free and opens 1, which opens 2, a store
// package marked free by mistake; 3 stands apart in the table order after them, 4 is a package of its own.
class LimitedOffersTest : public ScreenTest {
 protected:
  LimitedOffersTest() {
    List<Ref<MasterTimeLimitShopItem>>& table = MasterTable::Instance().TimeLimitShop;
    table.Clear();
    for (const int prev : {2, -1, 1, 0, -1}) {
      const auto package = New<MasterTimeLimitShopItem>();
      package->ID = table.Count();
      package->Enabled = true;
      package->PrevItem = prev;
      package->SetID = 7;
      package->IsEventItem = true;
      package->BuyLimitCount = 1;
      package->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(10));
      package->ExtraInfos.Set("Type", "StepUp");
      table.Add(package);
    }
    // In chain order: 1 (free) -> 2 -> 0 (a store package whose currency says free); 3 follows 0.
    table[1]->BuyWithCurrencyInfo = {{"CurrencyType", "Free"}, {"CurrencyValue", 0}};
    table[2]->BuyWithCurrencyInfo = {{"CurrencyType", "Cash"}, {"CurrencyValue", 100}};
    table[0]->BuyWithCurrencyInfo = {{"CurrencyType", "Free"}, {"CurrencyValue", 0}};
    table[0]->MarketItemID = "stepup.last";
    table[4]->ExtraInfos.Clear();
  }

  void OpenSet(DateTime end) {
    const auto set = New<EventSetIDInfo>();
    set->SetID = 7;
    set->EndDate = ServerDateTime::FromServerTime(end);
    user->ActivatedEventSetID.Add(set);
  }

  static List<int> IDs(const List<Ref<MasterTimeLimitShopItem>>& steps) {
    return steps.Select([](const Ref<MasterTimeLimitShopItem>& step) { return step->ID; });
  }
};

TEST_F(LimitedOffersTest, StepsFollowTheirChainAndStepsOutsideItComeFirst) {
  const List<Ref<MasterTimeLimitShopItem>>& table = MasterTable::Instance().TimeLimitShop;
  EXPECT_EQ(IDs(ShopPage_StepUp::ChainOrder(table.Take(4))), (List<int>{1, 2, 0, 3}));
  // 3 names a step that is not among them: it stands outside the chain.
  EXPECT_EQ(IDs(ShopPage_StepUp::ChainOrder({table[3], table[2], table[1]})), (List<int>{3, 1, 2}));
  table[1]->PrevItem = 0;  // 1 -> 2 -> 0 -> 1 loops, and no step begins it
  EXPECT_EQ(IDs(ShopPage_StepUp::ChainOrder(table.Take(3))), (List<int>{0, 1, 2})) << "all outside, as they were";
}

TEST_F(LimitedOffersTest, TheFreeStepBadgeNeedsTheRunningSetTheStepBeforeAndNoStorePrice) {
  EXPECT_FALSE(ShopPage_StepUp::IsShowNoti(user, 7)) << "the set never opened";
  OpenSet(Util::GetServerTime().AddDays(1));
  EXPECT_TRUE(ShopPage_StepUp::IsShowNoti(user, 7)) << "step 1 is free";
  user->TimeLimitShopHistory = {1, 2};
  EXPECT_FALSE(ShopPage_StepUp::IsShowNoti(user, 7)) << "step 0 is the store's, whatever its currency says";
  user->TimeLimitShopHistory = {};
  user->ActivatedEventSetID[0]->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddSeconds(-1));
  EXPECT_FALSE(ShopPage_StepUp::IsShowNoti(user, 7)) << "the set has ended";
  EXPECT_EQ(ShopPage_StepUp::GetLastStepUpPackEvent(user, 7), user->ActivatedEventSetID[0]);
  EXPECT_EQ(ShopPage_StepUp::GetCurStepUpPackEndDate(user), user->ActivatedEventSetID[0]->EndDate.ToServerTime());
  EXPECT_EQ(ShopPage_StepUp::GetLastStepUpPackEvent(user, 8), nullptr);
}

TEST_F(LimitedOffersTest, TheListOpensAtTheStepBeforeTheFirstThatCanBeBought) {
  const struct {
    List<State> states;
    int row;
  } cases[] = {
      {{State::Buyable, State::NotBuyPrevItem}, 0},
      {{State::Soldout, State::Soldout, State::Buyable, State::NotBuyPrevItem}, 1},
      {{State::Soldout, State::Soldout}, 0},
  };
  for (const auto& each : cases) EXPECT_EQ(ShopPage_StepUp::FirstScrollIndex(each.states), each.row);
}

TEST_F(LimitedOffersTest, AGroupShowsChainsAsCombosAndEndsWithItsFirstPackagesSet) {
  const List<Ref<MasterTimeLimitShopItem>>& table = MasterTable::Instance().TimeLimitShop;
  EXPECT_TRUE(ShopPage_Event_Item::IsInChain(*table[1])) << "others follow it, though it follows none";
  EXPECT_TRUE(ShopPage_Event_Item::IsInChain(*table[3])) << "nothing follows it, but it follows 0";
  EXPECT_FALSE(ShopPage_Event_Item::IsInChain(*table[4]));

  const DateTime own = table[4]->EndDate.ToServerTime();
  EXPECT_EQ(ShopPage_Event::EndOf(user, *table[4]), own) << "without the set, the package's own end";
  OpenSet(Util::GetServerTime().AddDays(2));
  EXPECT_EQ(ShopPage_Event::EndOf(user, *table[4]), user->ActivatedEventSetID[0]->EndDate.ToServerTime());
  table[4]->IsEventItem = false;
  EXPECT_EQ(ShopPage_Event::EndOf(user, *table[4]), own) << "a dated package keeps its dates";
}

// A time-limited package's box: its contents take two lines when one cannot hold them, it tells what is left of its
// limit, and once that is spent its buy does nothing.
TEST_F(LimitedOffersTest, APackagesBoxTakesTwoLinesWhenItMustAndTellsItsLimit) {
  List<Ref<MasterTimeLimitShopItem>>& table = MasterTable::Instance().TimeLimitShop;
  const auto featured = New<MasterTimeLimitShopItem>();
  featured->ID = table.Count();
  featured->Enabled = true;
  featured->Name = "SHOP_FEATURED_EMBER";
  featured->MarketItemID = "featured.ember.chest";
  featured->BuyLimitCount = 2;
  featured->SetID = -1;
  featured->BeginDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
  featured->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(1));
  for (const char* kind : {"Gold", "Cash", "Stamina", "SkipTicket", "SuperGem"}) {
    const auto reward = New<PackageInnerItem>();
    reward->RewardType = kind;
    reward->RewardValue = 10;
    featured->Rewards.Add(reward);
  }
  featured->Rewards[4]->Hidden = true;
  table.Add(featured);
  MasterTable::Instance().TimeLimitShopGroup.Clear();
  user->TimeLimitShopHistory = {featured->ID};
  const Handle<TimeLimitShopBox> box = Show<TimeLimitShopBox>(R"(<Column>
  <Plate component="TimeLimitShopBox" style="row" size="500 540">
    <With class="TooltipBtn" id="tooltip" y="top" isVertical="true" descWidth="380"/>
    <Picture id="img" anchor="top" size="492 180" active="false"/>
    <Label id="title" style="title" anchor="top 194" maxWidth="460" maxLines="1"/>
    <Label id="limitLabel" style="small muted" anchor="top 232" maxWidth="400" maxLines="1"/>
    <Grid id="itemList" component="UIList" anchor="top 258" pivot="Top" cell="96 96" maxPerLine="4">
      <Widget component="UIListItemShopReward" size="88 92"><RewardIcon id="iBox" named="false"/></Widget>
    </Grid>
    <Grid id="overColumnItemList" component="UIList" anchor="top 258" pivot="Top" cell="96 96" maxPerLine="3" active="false">
      <Widget component="UIListItemShopReward" size="88 92"><RewardIcon id="iBox" named="false"/></Widget>
    </Grid>
    <Button name="buy" style="primary" size="200 56" anchor="bottom 16" onClick="Buy">
      <Label id="price" style="outlined" anchor="center" maxWidth="180" maxLines="1"/>
    </Button>
    <Plate id="soldout" anchor="fill" touchable="true" active="false"/>
  </Plate>
</Column>)");
  const Handle<ShopMenu> shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
  box->Init(user, featured->ID, shop);
  box->UpdateUserInfo(user);
  Settle();

  EXPECT_EQ(box->itemInfos.Count(), 4) << "a hidden reward is left out";
  EXPECT_EQ(box->ListFor(4), box->itemList) << "four fit on the first list's line";
  EXPECT_TRUE(box->itemList->IsActive());
  EXPECT_EQ(box->limitLabel->GetText(), FormatLocal("REMAIN_SHOP_ITEM", 1, 2)) << "one of two left";
  EXPECT_FALSE(box->soldout->IsActive());

  featured->Rewards[4]->Hidden = false;
  user->TimeLimitShopHistory = {featured->ID, featured->ID};
  box->UpdateUserInfo(user);
  EXPECT_TRUE(box->overColumnItemList->IsActive()) << "five take two lines";
  EXPECT_FALSE(box->itemList->IsActive());
  EXPECT_EQ(box->overColumnItemList->grid.As<Grid>()->maxPerLine, 3);
  EXPECT_TRUE(box->soldout->IsActive()) << "the limit is spent";
  EXPECT_EQ(box->limitLabel->GetText(), FormatLocal("REMAIN_SHOP_ITEM", 0, 2));
  const int heard = hub->heard.Count();
  box->Buy();
  Settle();
  EXPECT_EQ(hub->heard.Count(), heard) << "a sold-out box sends nothing";
  user->TimeLimitShopHistory = {};
  box->UpdateUserInfo(user);
  box->Buy();
  Settle();
  ASSERT_FALSE(hub->heard.Empty());
  EXPECT_EQ(hub->heard.Last(), "PurchaseProduct ShopMenu featured.ember.chest")
      << "the store's purchase, asked of the hub";
  Shot("limited-package-box");
}

// Up to three tabs of the time-limited groups share their bar and stand still; with more the bar scrolls, and on a
// narrow screen many tabs keep their width and run past its end rather than squeezing their names.
TEST_F(LimitedOffersTest, ManyGroupsOfPackagesScrollTheirTabs) {
  OpenSet(Util::GetServerTime().AddDays(2));
  List<Ref<TimeLimitShopGroup>>& groups = MasterTable::Instance().TimeLimitShopGroup;
  for (const int count : {1, 6}) {
    SCOPED_TRACE(count);
    groups.Clear();
    for (int i = 0; i < count; ++i) {
      const auto group = New<TimeLimitShopGroup>();
      group->ID = i;
      group->Order = i;
      group->Enabled = true;
      group->Name = "SHOP_GROUP_TRAVEL";
      group->Type = "ListColumn2";
      group->ShopItems = {4};
      groups.Add(group);
    }
    const Handle<ShopMenu> shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
    shop->OnLink({"TimeLimitPackageGroup"});
    Settle();
    const Handle<ShopPage_TimeLimit> page = shop->GetInChildren<ShopPage_TimeLimit>();
    ASSERT_TRUE(page && page->scrollView);
    const List<Handle<Node>> tabs = page->tabButtons.Where([](const Handle<Node>& tab) { return tab->IsActive(); });
    EXPECT_EQ(page->scrollView->IsEnabled(), tabs.Count() > 3);
    const Rect bar = page->scrollView->BoundsIn(page->scrollView->GetNode());
    const Rect last = tabs.Last()->Get<Widget>()->BoundsIn(page->scrollView->GetNode());
    if (count == 1) {
      EXPECT_NEAR(last.Right(), bar.Right(), 10) << "the tabs share the bar";
    } else {
      EXPECT_GT(last.Right(), bar.Right()) << "the last tab lies past the bar's end";
      for (const Handle<Node>& tab : tabs) EXPECT_GE(tab->Get<Widget>()->Width(), 96);
      EXPECT_TRUE(page->scrollView->CanScroll());
      Shot("limited-many-tabs");
    }
    shop->Close();
    Settle();
  }
}

// A group laid out two to a line shows a package of its own as a box, and each package of a chain as a stack that
// starts at it and follows the chain, as a group laid out one to a line does.
TEST_F(LimitedOffersTest, AGroupTwoToALineStacksAChainsPackagesFromEachOfThem) {
  OpenSet(Util::GetServerTime().AddDays(2));
  List<Ref<TimeLimitShopGroup>>& groups = MasterTable::Instance().TimeLimitShopGroup;
  groups.Clear();
  const auto group = New<TimeLimitShopGroup>();
  group->Enabled = true;
  group->Name = "SHOP_GROUP_TRAVEL";
  group->Type = "ListColumn2";
  group->ShopItems = {4, 1, 2};
  groups.Add(group);
  const Handle<ShopMenu> shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
  const Handle<ShopPage_Event> page =
      shop->GetAllInChildren<ShopPage_Event>(Search::WithInactive).Find([](const auto& each) {
        return each->groupInfo != nullptr;
      });
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->groupItem);
  EXPECT_EQ(page->groupItem->groupType, ShopPage_Event::TimeLimitGroupType::ListColumn2);
  EXPECT_EQ(page->groupItem->shopBoxes.Select([](const auto& box) { return box->data->ID; }), (List<int>{4}));
  ASSERT_EQ(page->groupItem->shopCombos.Count(), 2);
  const auto chainOf = [](const Handle<ShopCombo>& combo) {
    return combo->GetShopData().Select([](const Ref<MasterIAP_Package>& package) { return package->ID; });
  };
  EXPECT_EQ(chainOf(page->groupItem->shopCombos[0]), (List<int>{1, 2, 0, 3}));
  EXPECT_EQ(chainOf(page->groupItem->shopCombos[1]), (List<int>{2, 0, 3}));
  const auto rows = page->groupItem->shopCombos[0]->shopItemList->GetAllItems<UIListItem_ShopComboBox>();
  ASSERT_GE(rows.Count(), 2);
  EXPECT_EQ(rows[0]->GetState(), State::Buyable);
  EXPECT_EQ(rows[1]->GetState(), State::NotBuyPrevItem) << "2 waits for 1";
}

// A box that waits for the one before it names that one on its cover clear of the counts of what it sells: the words
// stand over no tile, with the most tiles that a box shows in a line.
TEST_F(LimitedOffersTest, ALockedBoxNamesWhatItWaitsForClearOfItsTiles) {
  OpenSet(Util::GetServerTime().AddDays(2));
  List<Ref<MasterTimeLimitShopItem>>& table = MasterTable::Instance().TimeLimitShop;
  table[1]->Name = "Frost chest of the long winter";
  for (const int count : {20, 150000, 3, 45000}) {
    const auto reward = New<PackageInnerItem>();
    reward->RewardType = "Gold";
    reward->RewardValue = count;
    table[2]->Rewards.Add(reward);
  }
  List<Ref<TimeLimitShopGroup>>& groups = MasterTable::Instance().TimeLimitShopGroup;
  groups.Clear();
  const auto group = New<TimeLimitShopGroup>();
  group->Enabled = true;
  group->Name = "SHOP_GROUP_WINTER";
  group->Type = "ListColumn1";
  group->ShopItems = {1, 2};
  groups.Add(group);
  const Handle<ShopMenu> shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
  const Handle<ShopPage_Event> page =
      shop->GetAllInChildren<ShopPage_Event>(Search::WithInactive).Find([](const auto& each) {
        return each->groupInfo != nullptr;
      });
  ASSERT_TRUE(page && page->groupItem && !page->groupItem->shopCombos.Empty());
  driver->Tap("\"Limited\"");
  Settle();
  driver->Tap("\"Winter market\"");
  Settle();
  const Handle<ShopCombo> combo = page->groupItem->shopCombos[0];
  combo->SetFold(false);
  Settle();
  const Handle<UIListItem_ShopComboBox> locked = combo->shopItemList->GetAllItems<UIListItem_ShopComboBox>().Find(
      [](const auto& row) { return row->GetState() == State::NotBuyPrevItem; });
  ASSERT_TRUE(locked);
  ASSERT_TRUE(locked->reqBlocker->IsActiveInScene());
  const Rect words = SeenPlace(*frontEnd, locked->reqDesc->GetNode());
  ASSERT_FALSE(words.IsEmpty());
  const auto tiles = locked->GetAllInChildren<UIListItemShopReward>();
  ASSERT_EQ(tiles.Count(), 4);
  for (const Handle<UIListItemShopReward>& tile : tiles) {
    EXPECT_FALSE(words.Overlaps(SeenPlace(*frontEnd, tile->iBox->GetNode()))) << "the lock's words over a tile";
  }
  Shot("locked-box");

  // The steps of a step-up set wait alike, their words clear of the tiles and of the price on the button.
  driver->Tap("\"Step-up\"");
  Settle();
  const auto steps = shop->GetAllInChildren<UIListItem_StepUpShopBox>().Where(
      [](const auto& row) { return row->reqBlocker && row->reqBlocker->IsActiveInScene(); });
  ASSERT_FALSE(steps.Empty());
  for (const Handle<UIListItem_StepUpShopBox>& step : steps) {
    const Rect said = SeenPlace(*frontEnd, step->reqDesc->GetNode());
    ASSERT_FALSE(said.IsEmpty());
    for (const Handle<UIListItemShopReward>& tile : step->GetAllInChildren<UIListItemShopReward>())
      EXPECT_FALSE(said.Overlaps(SeenPlace(*frontEnd, tile->iBox->GetNode()))) << "a step's words over a tile";
    EXPECT_FALSE(said.Overlaps(SeenPlace(*frontEnd, step->buyButton->GetNode()))) << "a step's words over its price";
  }
  Shot("locked-steps");
}

// Two and three to a line, a tile of a chain's stack that waits for the one before it names that one on its cover,
// under its tiles and over its button: whole, and clear of every tile and of the price.
TEST_F(LimitedOffersTest, ALockedTileNamesWhatItWaitsForClearOfItsTilesAndItsPrice) {
  for (const char* type : {"ListColumn2", "ListColumn3"}) {
    SCOPED_TRACE(type);
    OpenSet(Util::GetServerTime().AddDays(2));
    List<Ref<MasterTimeLimitShopItem>>& table = MasterTable::Instance().TimeLimitShop;
    table[0]->Name = "Surveyor's map";
    table[1]->Name = "Trail satchel";
    table[2]->Name = "Road lantern";
    for (const Ref<MasterTimeLimitShopItem>& package : table) {
      package->Rewards.Clear();
      for (const int count : {150000, 45000}) {
        const auto reward = New<PackageInnerItem>();
        reward->RewardType = "Gold";
        reward->RewardValue = count;
        package->Rewards.Add(reward);
      }
    }
    List<Ref<TimeLimitShopGroup>>& groups = MasterTable::Instance().TimeLimitShopGroup;
    groups.Clear();
    const auto group = New<TimeLimitShopGroup>();
    group->Enabled = true;
    group->Name = "SHOP_GROUP_TRAVEL";
    group->Type = type;
    group->ShopItems = {4, 1};  // 4 on its own; in the stack from 1, each waits for the one above it
    groups.Add(group);
    const Handle<ShopMenu> shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
    const Handle<ShopPage_Event> page =
        shop->GetAllInChildren<ShopPage_Event>(Search::WithInactive).Find([](const auto& each) {
          return each->groupInfo != nullptr;
        });
    ASSERT_TRUE(page && page->groupItem && !page->groupItem->shopCombos.Empty());
    driver->Tap("\"Limited\"");
    Settle();
    driver->Tap("\"Travel\"");
    Settle();
    for (const Handle<ShopCombo>& combo : page->groupItem->shopCombos) combo->SetFold(false);
    Settle();
    List<Handle<UIListItem_ShopBox>> locked;
    for (const Handle<UIListItem_ShopBox>& row : shop->GetAllInChildren<UIListItem_ShopBox>()) {
      if (row->GetState() == State::NotBuyPrevItem && !SeenPlace(*frontEnd, row->buyButton->GetNode()).IsEmpty()) {
        locked.Add(row);
      }
    }
    ASSERT_FALSE(locked.Empty()) << "the stack's second tile waits for its first";
    for (const Handle<UIListItem_ShopBox>& row : locked) {
      ASSERT_TRUE(row->reqBlocker->IsActiveInScene());
      EXPECT_TRUE(row->reqDesc->GetText().starts_with("Unlocks after ")) << row->reqDesc->GetText();
      EXPECT_FALSE(row->reqDesc->IsTruncated()) << "the words stand whole";
      const Rect words = SeenPlace(*frontEnd, row->reqDesc->GetNode());
      ASSERT_FALSE(words.IsEmpty());
      EXPECT_EQ(words.Intersection(SeenPlace(*frontEnd, row->GetNode())), words) << "the words inside their tile";
      const auto tiles = row->GetAllInChildren<UIListItemShopReward>();
      ASSERT_FALSE(tiles.Empty());
      for (const Handle<UIListItemShopReward>& tile : tiles) {
        EXPECT_FALSE(words.Overlaps(SeenPlace(*frontEnd, tile->iBox->GetNode()))) << "the lock's words over a tile";
      }
      EXPECT_FALSE(words.Overlaps(SeenPlace(*frontEnd, row->buyButton->GetNode())))
          << "the lock's words over the price";
    }
    Shot(std::string("locked-tiles-") + type);
  }
}

// A set's first step may say where the list of steps begins below the page's top; without it the layout's place holds.
TEST_F(LimitedOffersTest, ASetsFirstStepPlacesItsList) {
  OpenSet(Util::GetServerTime().AddDays(2));
  MasterTable::Instance().TimeLimitShopGroup.Clear();
  const auto listTop = [&](const Handle<ShopMenu>& shop) {
    const Handle<ShopPage_StepUp> page = shop->GetInChildren<ShopPage_StepUp>(Search::WithInactive);
    page->scrollView->UpdateLayout();
    return Widget::On(*page->GetNode())->LocalRect().Top() - page->scrollView->BoundsIn(page).Top();
  };
  const float layout = listTop(Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); }));
  EXPECT_GT(layout, 0);
  MasterTable::Instance().TimeLimitShop[1]->ExtraInfos.Set("ItemGridPosY", 210);  // the chain's first step
  EXPECT_FLOAT_EQ(listTop(Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); })), 210);
}

}  // namespace

namespace {

// The daily badge stands for a package to be had today at no price: the store's free gift until it is taken, or any
// other free package, store product or not; a package of gold or diamonds lights nothing.
TEST_F(ScreenTest, TheDailyBadgeShowsWhileAFreeDailyPackageIsLeft) {
  const Ref<MasterDailyShopItem> gift = MasterTable::Instance().DailyShop[0];
  ASSERT_EQ(gift->MarketPriceWon, 0);
  EXPECT_TRUE(ShopPage_Daily::IsShowNoti(user));

  const auto taken = New<PackagePurchaseCooltime>();
  taken->ShopItemID = gift->ID;
  taken->Date = ServerDateTime::FromServerTime(Util::GetServerTime().Date().AddDays(1));
  user->DailyShopHistory.Add(taken);
  EXPECT_FALSE(ShopPage_Daily::IsShowNoti(user)) << "the gold and diamond packages are no gifts";

  const Ref<MasterDailyShopItem> stamina = MasterTable::Instance().DailyShop[1];
  ASSERT_TRUE(stamina->MarketItemID.empty());
  const int storePrice = stamina->MarketPriceWon;
  stamina->MarketPriceWon = 0;
  EXPECT_TRUE(ShopPage_Daily::IsShowNoti(user)) << "free without a store product";
  stamina->MarketPriceWon = storePrice;
}

}  // namespace

namespace {

// A daily package on its own: the free gift says so, with the membership's icon and a badge until it is taken, and then
// leaves; a package of gold is no gift. A weekly package packs the rewards that show into its first boxes.
TEST_F(ScreenTest, ADailyOrWeeklyPackageOnItsOwnShowsWhileItSellsAndItsGiftUntilTaken) {
  const auto daily = Show<DailyShopItem>(R"(
    <Widget component="DailyShopItem" size="300 120">
      <Button id="btn" size="100 40"/> <Node id="soldOutObj" active="false"/> <Label id="title"/> <Label id="price"/>
      <Row id="priceTable"><Sprite id="freeIcon" size="20"/></Row> <Node id="notiRoot" active="false"/>
      <RewardIcon id="itemBoxes"/> <RewardIcon id="itemBoxes"/>
    </Widget>)");
  daily->Init(hub);
  daily->Apply(user);
  Settle();
  const std::string free = ClientUtil::GetLocalStr("LABEL_ITEM_PRICE_FREE");
  EXPECT_TRUE(daily->IsActive());
  EXPECT_TRUE(daily->btn->IsInteractable());
  EXPECT_EQ(daily->price->GetText(), free) << "whatever the store answers";
  EXPECT_TRUE(daily->freeIcon->IsActive());
  EXPECT_TRUE(daily->notiRoot->IsActive());
  EXPECT_EQ(daily->title->GetText(), daily->info->GetName());
  EXPECT_EQ(daily->itemBoxes[1]->IsActive(), daily->info->Rewards.Count() > 1);

  const auto taken = New<PackagePurchaseCooltime>();
  taken->ShopItemID = daily->info->ID;
  taken->Date = ServerDateTime::FromServerTime(Util::GetServerTime().Date().AddDays(1));
  user->DailyShopHistory.Add(taken);
  daily->Apply(user);
  EXPECT_FALSE(daily->btn->IsInteractable());
  EXPECT_TRUE(daily->soldOutObj->IsActive());
  EXPECT_FALSE(daily->notiRoot->IsActive());
  EXPECT_FALSE(daily->IsActive()) << "sold out for the day";

  daily->id = 1;  // stamina for gold
  daily->Apply(user);
  EXPECT_TRUE(daily->IsActive());
  EXPECT_FALSE(daily->freeIcon->IsActive());
  EXPECT_FALSE(daily->notiRoot->IsActive());

  const auto weekly = Show<WeeklyShopItem>(R"(
    <Widget component="WeeklyShopItem" size="300 120">
      <Button id="btn" size="100 40"/> <Node id="soldOutObj" active="false"/> <Label id="price"/>
      <Grid id="grid" cell="60 60"><RewardIcon/><RewardIcon/><RewardIcon/><RewardIcon/></Grid>
    </Widget>)");
  weekly->id = 1;  // three rewards
  weekly->Init(hub);
  ASSERT_EQ(weekly->itemBoxes.Count(), 4);
  MasterTable::Instance().WeeklyShop[1]->Rewards[0]->Hidden = true;
  weekly->Apply(user);
  MasterTable::Instance().WeeklyShop[1]->Rewards[0]->Hidden = false;
  List<bool> shown;
  for (const auto& box : weekly->itemBoxes) shown.Add(box->IsActive());
  EXPECT_EQ(shown, (List<bool>{true, true, false, false})) << "the hidden first reward leaves no gap";

  // Only the daily row turns a package of no price into its free word; the weekly one shows what the store says.
  const Ref<MasterWeeklyShopItem> pack = MasterTable::Instance().WeeklyShop[1];
  hub->storePrices = {{pack->MarketItemID, "$1.99"}};
  const int won = std::exchange(pack->MarketPriceWon, 0);
  weekly->Apply(user);
  pack->MarketPriceWon = won;
  EXPECT_EQ(weekly->price->GetText(), "$1.99");
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// The next set of steps follows the last one by the event that names it as the set to have ended, the same value as
// JSON: the number 7, not the text "7"; it starts its delay in days after the last set's end.
TEST_F(LimitedOffersTest, TheNextSetOfStepsIsTheOneThatNamesTheLastSetAsItsValue) {
  const DateTime end = Util::GetServerTime().AddDays(1);
  OpenSet(end);
  ASSERT_TRUE(ShopPage_StepUp::GetLastStepUpPackEvent(user));
  const auto follow = [&](const Value& required) {
    const auto event = New<EnchantEvent>();
    event->Action = "EventComboSet";
    event->DayOfWeek = -1;
    event->BeginDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
    event->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(9));
    event->Param = Dict{{"RequireEndedEventSet", required}, {"StartDelay", "2"}};
    services.running.Add(event);
    return event;
  };
  const Ref<EnchantEvent> asText = follow(Value("7"));
  EXPECT_FALSE(ShopPage_StepUp::GetNextStepUpPackStartDate(user)) << "the text is another value";
  services.running.Remove(asText);
  follow(Value(7));
  EXPECT_EQ(ShopPage_StepUp::GetNextStepUpPackStartDate(user), std::optional<DateTime>(end.AddDays(2)));
}

}  // namespace

namespace {

// The heroes' sets tab lists every set whose window holds the moment, the lowest shop order first; whether one sells
// is the server's to say, so a set that is disabled, has no set price or is sold by the store is listed all the same.
// A set without both dates, outside its window or of a hero the tables lack is not.
TEST_F(ScreenTest, TheSetsTabListsEverySetWhoseWindowHoldsTheMoment) {
  const DateTime now = Util::GetServerTime();
  const auto at = [](DateTime when) { return ServerDateTime::FromServerTime(when); };
  List<Ref<MasterCardSkin>>& skins = MasterTable::Instance().MasterCardSkin;
  skins.Clear();
  const auto set = [&](int order, std::optional<DateTime> begin, std::optional<DateTime> end, int card = 0) {
    const auto skin = New<MasterCardSkin>();
    skin->ID = skins.Count();
    skin->CardID = card;
    skin->ShopOrder = order;
    if (begin) skin->SetBeginDate = at(*begin);
    if (end) skin->SetEndDate = at(*end);
    skins.Add(skin);
    return skin;
  };
  set(5, now, now.AddDays(1))->Enabled = false;                     // 0: opens this moment
  set(1, now.AddDays(-1), now.AddDays(1))->MarketItemID = "store";  // 1
  set(3, now.AddDays(-2), now.AddDays(1))->SetPrice = nullptr;      // 2
  set(0, now.AddDays(-2), now);                                     // ends this moment
  set(0, now.AddDays(1), now.AddDays(2));                           // to come
  set(0, std::nullopt, now.AddDays(1));                             // no start
  set(0, now.AddDays(-1), now.AddDays(1), 99999);                   // no such hero
  EXPECT_EQ(ShopPage_TimeLimit::SetsInWindow(now).Select([](const Ref<MasterCardSkin>& skin) { return skin->ID; }),
            (List<int>{1, 2, 0}));
}

}  // namespace
