#include "core/services/textures.h"
#include "features/shop/charging_station.h"
#include "features/shop/shop_box.h"
#include "platform/render/texture.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"

namespace {

using ShopLayoutPartsTest = ScreenTest;

// The badge stands outside the scroll view's clip where its spot in the row stands, as large, however the row is
// scrolled or scaled, and hides and shows with the row.
TEST_F(ShopLayoutPartsTest, ABadgeFollowsItsRowFromOutsideTheClipAndHidesWithIt) {
  const auto page = Show<Widget>(R"(<Widget size="300 300">
      <ScrollView name="view" anchor="fill" movement="Vertical">
        <Column anchor="top">
          <Plate name="row" size="280 200"><Widget name="spot" component="ShopItemBadge" target="#badge" size="1" anchor="top-right 20 0"/></Plate>
          <Plate size="280 600"/>
        </Column>
      </ScrollView>
      <Plate id="badge" name="badge" size="60 20" active="false"/>
    </Widget>)");
  const Handle<Node> spot = page->GetNode()->FindDeep("spot");
  const Handle<Node> badge = page->GetNode()->FindDeep("badge");
  const Handle<Node> row = page->GetNode()->FindDeep("row");
  ASSERT_TRUE(spot && badge && row);
  Settle();
  EXPECT_TRUE(badge->IsActive()) << "shown with its spot";
  const auto near = [](Vec3 a, Vec3 b) { return (a - b).Length() < 0.01f; };
  EXPECT_TRUE(near(badge->WorldPosition(), spot->WorldPosition()));
  page->GetNode()->FindDeep("view")->Get<ScrollView>()->SetScrollFraction({0, 1});
  row->SetLocalScale(1.5f);
  Settle();
  EXPECT_TRUE(near(badge->WorldPosition(), spot->WorldPosition())) << "scrolled";
  EXPECT_NEAR(badge->WorldScale().x, spot->WorldScale().x, 0.01f) << "as large as its spot";
  row->SetActive(false);
  EXPECT_FALSE(badge->IsActive());
  row->SetActive(true);
  EXPECT_TRUE(badge->IsActive());
}

// A picture is shown as the shop's own picture of its name; a name the shop has no picture of shows nothing.
TEST_F(ShopLayoutPartsTest, APictureTakesTheShopsPictureOfItsName) {
  const auto gold = Show<Picture>(R"(<Picture component="ShopiconTextureChanger" texture="Gold" size="40"/>)");
  ASSERT_TRUE(gold->GetTexture());
  EXPECT_EQ(gold->GetTexture(), ClientUtil::GetSprite("ShopIcon", "Gold"));
  const auto other = Show<Picture>(R"(<Picture component="ShopiconTextureChanger" texture="icon_close" size="40"/>)");
  EXPECT_FALSE(other->GetTexture());
}

// A station's box holds every row of its kind, the stamina station's ad, products and way to the friends too.
TEST_F(ShopLayoutPartsTest, AStationsBoxHoldsEveryRowOfItsKind) {
  for (const auto& [scene, kind] : {std::pair{"ChargingStationPopup", "Gold"},
                                    {"ChargingStationPopup", "CardExp"},
                                    {"StaminaChargingStation", "Stamina"}}) {
    const auto station = Open<ChargingStationPopup>(scene, [&](auto popup) { popup->Apply(kind, user); });
    ASSERT_TRUE(station) << kind;
    Settle();
    Shot(std::string("station-") + kind);
    const Handle<Node> box = station->GetNode()->FindDeep("dialog");
    const Rect frame = box->Get<Widget>()->BoundsIn(box);
    float lowest = frame.Top();
    for (const Handle<Widget>& part : box->GetAllInChildren<Widget>()) {
      if (part->GetNode() != box && part->IsActiveInScene()) lowest = std::min(lowest, part->BoundsIn(box).Bottom());
    }
    EXPECT_GE(lowest, frame.Bottom()) << kind << ": inside the box";
    station->Close();
    Settle();
  }
}

}  // namespace
