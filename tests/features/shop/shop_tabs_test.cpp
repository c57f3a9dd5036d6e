#include "features/shop/shop_menu.h"
#include "features/shop/shop_pages.h"
#include "platform/render/screen.h"
#include "platform/widgets/label.h"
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

}  // namespace
