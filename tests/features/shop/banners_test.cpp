#include "features/shop/banners.h"

#include "data/master/shop_banner.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

Ref<ShopBanner> Banner(int id, int order) {
  const auto banner = New<ShopBanner>();
  banner->ID = id;
  banner->Order = order;
  banner->Color = "63c8ff";
  banner->Img = "Banner/banner_shop_winter";
  banner->ImgTitle = "BANNER_WINTER";
  return banner;
}

TEST(BannerViewerTest, BannersStandByTheirOrderAndOfTwoOfOneOrderTheLaterRowFirst) {
  const List<Ref<ShopBanner>> table{Banner(0, 2), Banner(1, 1), Banner(2, 2), Banner(3, 0)};
  EXPECT_EQ(BannerViewer::DisplayOrder(table).Select([](const Ref<ShopBanner>& banner) { return banner->ID; }),
            (List<int>{3, 1, 2, 0}));
}

TEST_F(ScreenTest, ABannerShowsItsTitleAndTimerInItsColourAndATapWithoutLinkDoesNothing) {
  const auto row = Show<UIListItemBanner>(R"(
    <Button component="UIListItemBanner" size="164 58" onClick="OnLink">
      <Picture id="tex" anchor="fill"/>
      <Label id="title" maxLines="1"/>
      <Label id="remainTime" maxLines="1" active="false"/>
    </Button>)");
  const Ref<ShopBanner> banner = Banner(5, 0);
  banner->ShowTimer = true;
  row->Apply(banner);
  const Color blue{0x63 / 255.0f, 0xc8 / 255.0f, 1, 1};
  EXPECT_EQ(row->title->GetColor(), blue);
  EXPECT_EQ(row->remainTime->GetColor(), blue);
  EXPECT_TRUE(row->remainTime->IsActive());
  EXPECT_EQ(row->title->GetText(), ClientUtil::GetLocalStr("BANNER_WINTER"));

  banner->ShowTimer = false;
  row->Apply(banner);
  EXPECT_FALSE(row->remainTime->IsActive());
  const int heard = hub->heard.Count();
  row->OnLink();
  Settle();
  EXPECT_EQ(hub->heard.Count(), heard) << "no link, no screen";
}

}  // namespace
