#include "core/server_clock.h"
#include "data/master/enchant_event.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "features/shop/shop_menu.h"
#include "features/shop/shop_pages.h"
#include "platform/render/screen.h"
#include "platform/scene/front_end.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/screen_fixture.h"

namespace {

using ShopTabsTest = ScreenTest;

// Where a label's letters stand, in the world: its printed size about the middle of its box.
Rect Printed(const Label& label) {
  const Vec2 middle = label.LocalRect().Center();
  const Vec2 half = label.PrintedSize() * 0.5f;
  const Vec3 low = label.GetNode()->ToWorld(Vec3::From(middle - half));
  const Vec3 high = label.GetNode()->ToWorld(Vec3::From(middle + half));
  return Rect::FromEdges(low.x, low.y, high.x, high.y);
}

// Every page's badge that is lit keeps off the letters of its tab, whether the tab is chosen or not, at each size.
TEST_F(ShopTabsTest, ALitBadgeLeavesItsTabsNameReadable) {
  const auto shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
  ASSERT_TRUE(shop);
  const List<Handle<Node>> badges = shop->GetNode()
                                        ->GetAllInChildren<ShopPageBase>(Search::WithInactive)
                                        .Select([](const Handle<ShopPageBase>& page) { return page->noti; })
                                        .Where([](const Handle<Node>& badge) { return bool(badge); });
  ASSERT_GE(badges.Count(), 6) << "the offers' and their pages' badges";
  for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    for (const Handle<Node>& badge : badges) badge->SetActive(true);
    engine->StepFrames(3);
    int looked = 0;
    for (const Handle<Node>& badge : badges) {
      const Handle<Node> tab = badge->Parent();
      if (!badge->IsActiveInScene() || !tab) continue;
      const Rect dot = badge->Get<Widget>()->BoundsIn({});
      for (const Handle<Label>& name : tab->GetAllInChildren<Label>()) {
        if (name->GetNode()->IsInside(badge)) continue;
        ++looked;
        EXPECT_FALSE(dot.Overlaps(Printed(*name)))
            << name->GetText() << "'s badge covers it at " << size.x << "x" << size.y;
      }
    }
    EXPECT_GE(looked, 5) << "the shown tabs with a badge";
  }
  Screen::SetSize(540, 960);
  Shot("shop-tab-badges");
}

// The shop's root tabs all stand whole on the screen, their badges lit and clear of the hub's top bar, with their
// names at a readable size, at each size: none waits past the end of the bar for a drag.
TEST_F(ShopTabsTest, EveryRootTabShowsWholeWithItsBadgeAndAReadableName) {
  const auto tokens = New<TokenShopInfo>();  // the tokens' page shows with a shop of its own
  tokens->TokenShopID = 1;
  user->TokenShopInfos.Add(tokens);
  const auto shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
  ASSERT_TRUE(shop);
  const Handle<ShopPageBase> root = shop->GetNode()->FindDeep("pageRoot")->Get<ShopPageBase>();
  ASSERT_TRUE(root);
  ASSERT_EQ(root->tabButtons.Count(), 7);
  for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    for (const Handle<Node>& tab : root->tabButtons) {
      for (const Handle<Node>& badge : tab->Children()) {
        if (badge->Name().ends_with("Noti")) badge->SetActive(true);
      }
    }
    engine->StepFrames(3);
    const std::string at = " at " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
    const Rect window{0, 0, frontEnd->Size().x, frontEnd->Size().y};
    const float barBottom = window.Top() - 72 * Screen::Scale();  // the page stands under the hub's 72-unit bar
    const List<SeenWidget> seen = frontEnd->VisibleWidgets();
    // Drawn, unclipped and inside the window.
    const auto whole = [&](const Handle<Node>& node) {
      const int i = seen.FindIndex([&](const SeenWidget& one) { return one.node == node; });
      if (i < 0) return false;
      const Rect place = seen[i].place;
      const float width = node->Get<Widget>()->Width() * Screen::Scale();
      return std::abs(place.width - width) < 1.5f && window.Intersection(place) == place;
    };
    int badges = 0;
    for (const Handle<Node>& tab : root->tabButtons) {
      EXPECT_TRUE(whole(tab)) << tab->Name() << at;
      for (const Handle<Node>& badge : tab->Children()) {
        if (!badge->Name().ends_with("Noti")) continue;
        ++badges;
        EXPECT_TRUE(whole(badge)) << tab->Name() << "'s badge" << at;
        // On its tab, clear of the hub's top bar over the page.
        const int i = seen.FindIndex([&](const SeenWidget& one) { return one.node == badge; });
        if (i >= 0) EXPECT_LE(seen[i].place.Top(), barBottom + 0.5f) << tab->Name() << "'s badge over the bar" << at;
      }
      const Handle<Node> chosen = tab->Find("Selected");
      const Handle<Label> name =
          chosen->IsActive() ? chosen->GetInChildren<Label>() : tab->Find("OffSelected")->Get<Label>();
      ASSERT_TRUE(name) << tab->Name();
      EXPECT_GE(name->PrintedFontSize(), 14) << name->GetText() << at;
      EXPECT_FALSE(name->IsTruncated()) << name->GetText() << at;
    }
    EXPECT_EQ(badges, 4) << "offers, limited, tokens and growth";
  }
  Screen::SetSize(540, 960);
  Shot("shop-root-tabs");
}

// A page with nothing to sell takes its tab away, and the tabs after it move up a place: each tab still opens its own
// page, the last one too.
TEST_F(ShopTabsTest, EachTabOpensItsOwnPageAfterAnEarlierPageLeft) {
  const auto shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
  ASSERT_TRUE(shop);
  driver->Tap("Offers");
  Settle();
  const Handle<ShopPageBase> offers = shop->GetNode()->FindDeep("offersPage")->Get<ShopPageBase>();
  ASSERT_TRUE(offers);
  for (const char* leaving : {"Weekly", "Festival"}) {
    const int at = offers->tabButtons.IndexOf(offers->GetNode()->FindDeep(leaving));
    if (at >= 0) offers->tabPages[at]->RemoveThisPage();
  }
  Settle();
  ASSERT_GE(offers->tabButtons.Count(), 5);
  const List<Handle<Node>> buttons = offers->tabButtons;
  for (int i = buttons.Count() - 1; i >= 0; --i) {
    const std::string name = buttons[i]->Name();
    driver->Tap(name);
    Settle();
    EXPECT_EQ(offers->selectedIdx, i) << name;
    EXPECT_TRUE(offers->tabPages[i]->IsActive()) << name << " opens its page";
  }
}

// A row of tabs reads as one: where a long name has to shrink to fit its tab, its neighbours take the same size, and
// all grow back when the long name goes; a caption without a line limit, such as a badge's count, keeps its own size.
TEST_F(ShopTabsTest, TheTabsOfARowShareOneTextSize) {
  const Handle<Node> row = Show<Row>(
                               R"(<Row component="EvenCaptions" width="300" height="48" gap="6" alignY="Fill">
           <Use template="Shop/Tab" name="short" text="Offers"/>
           <Use template="Shop/Tab" name="long" text="Star shop"/>
           <Use template="Shop/Tab" name="longer" text="Collections">
             <Label name="count" text="12" fontSize="12"/>
           </Use>
         </Row>)")
                               ->GetNode();
  const auto caption = [&](const char* tab) { return row->Find(tab)->Find("OffSelected")->Get<Label>(); };
  const Handle<Label> count = row->FindDeep("count")->Get<Label>();
  engine->StepFrames(3);
  const float evened = caption("longer")->PrintedFontSize();
  ASSERT_LT(evened, 18) << "the fixture's longest name fits without shrinking";
  for (const char* tab : {"short", "long", "longer"}) {
    EXPECT_FLOAT_EQ(caption(tab)->PrintedFontSize(), evened) << tab;
    EXPECT_FALSE(caption(tab)->IsTruncated()) << tab;
  }
  EXPECT_FLOAT_EQ(count->PrintedFontSize(), 12);
  Shot("tabs-evened");

  caption("longer")->SetText("Deals");
  engine->StepFrames(3);
  for (const char* tab : {"short", "long", "longer"}) EXPECT_GT(caption(tab)->PrintedFontSize(), evened) << tab;
}

// The charging page marks the kind whose discount event runs, and only that kind, and takes the mark away as the event
// ends.
TEST_F(ShopTabsTest, TheChargingPageMarksTheKindWhoseEventRuns) {
  const auto event = New<EnchantEvent>();
  event->Atb = "ChargingStation";
  event->Param1 = "Gold";
  event->DayOfWeek = -1;
  event->BeginDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
  event->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(1));
  services.running.Add(event);
  const auto shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
  ASSERT_TRUE(shop);
  driver->Tap("ChargingStation");
  Settle();
  const Handle<Node> page = shop->GetNode()->FindDeep("chargingPage");
  ASSERT_TRUE(page && page->IsActive());
  EXPECT_TRUE(page->FindDeep("goldEvent")->IsActive());
  EXPECT_FALSE(page->FindDeep("staminaEvent")->IsActive());
  EXPECT_FALSE(page->FindDeep("skipTicketEvent")->IsActive());
  services.running.Clear();
  driver->Wait(6);
  EXPECT_FALSE(page->FindDeep("goldEvent")->IsActive()) << "the next look after the event";
}

}  // namespace
