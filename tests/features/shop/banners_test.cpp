/*
 * Checks the shop's banner strip at three depths: the sorting on plain data, one row built from a
 * small markup, and the whole strip. For the whole strip a test adds its banner to the master
 * table first, then calls Init and Apply, which make the rows, and finds its own row among them by
 * comparing banner references. The table and the language belong to the whole process, so a test
 * that changes either puts it back before it ends.
 */
#include "features/shop/banners.h"

#include "base/localization.h"
#include "base/scope_exit.h"
#include "core/server_clock.h"
#include "core/services/cdn.h"
#include "data/master/master_table.h"
#include "data/master/shop_banner.h"
#include "platform/net/fake_web_server.h"
#include "platform/render/image.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"

namespace {

// The attributes that begin with # name other nodes of this markup by their id. The row has no
// remainTime label, so banners shown through this strip leave ShowTimer alone.
constexpr const char* kStrip = R"(
    <Widget component="BannerViewer" size="168 70" scrollView="#scroll" centerOnChild="#center" bannerList="#list"
            toggleGrid="#dots" onImg="#on" offImg="#off">
      <ScrollView id="scroll" anchor="top-fill 0 0" height="60" movement="Horizontal">
        <Grid id="list" component="UIList" cell="168 60" arrangement="Horizontal" anchor="left" pivot="Left">
          <With class="CenterOnChild" id="center"/>
          <Button component="UIListItemBanner" size="164 58">
            <Picture id="tex" anchor="fill"/>
            <Label id="title" maxLines="1"/>
          </Button>
        </Grid>
      </ScrollView>
      <Row id="dots" anchor="bottom 0" gap="6" height="10">
        <Sprite id="on" sprite="circle" size="10"/>
        <Sprite id="off" sprite="circle" size="10"/>
      </Row>
    </Widget>)";

// Sets what sorting and drawing a row need. A banner meant for the strip also gets Enabled and a
// pair of dates around the present from its test.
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
  // The orders 0 and 1 put IDs 3 and 1 in front. IDs 0 and 2 share order 2, and the later row, 2,
  // comes first; a plain stable sort would leave 0 before 2.
  const List<Ref<ShopBanner>> table{Banner(0, 2), Banner(1, 1), Banner(2, 2), Banner(3, 0)};
  EXPECT_EQ(BannerViewer::DisplayOrder(table).Select([](const Ref<ShopBanner>& banner) { return banner->ID; }),
            (List<int>{3, 1, 2, 0}));
}

TEST_F(ScreenTest, ABannerShowsItsTitleAndTimerInItsColourAndATapWithoutLinkDoesNothing) {
  // The timer label starts inactive, so finding it active later shows that Apply switched it on.
  const auto row = Show<UIListItemBanner>(R"(
    <Button component="UIListItemBanner" size="164 58" onClick="OnLink">
      <Picture id="tex" anchor="fill"/>
      <Label id="title" maxLines="1"/>
      <Label id="remainTime" maxLines="1" active="false"/>
    </Button>)");
  const Ref<ShopBanner> banner = Banner(5, 0);
  banner->ShowTimer = true;
  row->Apply(banner);
  // The banner's colour "63c8ff" as fractions: 0x63 is 99, about 0.39, 0xc8 is 200, about 0.78,
  // and ff is 1, at full opacity.
  const Color blue{0x63 / 255.0f, 0xc8 / 255.0f, 1, 1};
  EXPECT_EQ(row->title->GetColor(), blue);
  EXPECT_EQ(row->remainTime->GetColor(), blue);
  EXPECT_TRUE(row->remainTime->IsActive());
  EXPECT_EQ(row->title->GetText(), ClientUtil::GetLocalStr("BANNER_WINTER"));

  // The same row takes the banner a second time, so Apply has to put the timer away again, not
  // merely leave it as it was.
  banner->ShowTimer = false;
  row->Apply(banner);
  EXPECT_FALSE(row->remainTime->IsActive());
  const int heard = hub->heard.Count();
  row->OnLink();
  Settle();
  EXPECT_EQ(hub->heard.Count(), heard) << "no link, no screen";
}

// The strip writes its banners again in the new language, without waiting for the next change of the player's state.
TEST_F(ScreenTest, AChangeOfLanguageWritesTheStripsBannersAgain) {
  Localization::LoadCsv("KEY,English,Korean\nBANNER_STRIP_TEST,Winter sale,Gyeoul", Localization::Load::Merge);
  const Ref<ShopBanner> banner = Banner(900, -1);
  banner->Enabled = true;
  banner->ImgTitle = "BANNER_STRIP_TEST";
  banner->BeginDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
  banner->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(1));
  MasterTable::Instance().ShopBanner.Add(banner);
  const auto strip = Show<BannerViewer>(kStrip);
  strip->Init(user, {});
  strip->Apply(user);
  Settle();
  // Looks the row up at each call, since the strip may have made its rows anew in between. A
  // missing row gives a readable text instead of a null access.
  const auto title = [&] {
    const Handle<UIListItemBanner> row =
        strip->bannerItems.Find([&](const Handle<UIListItemBanner>& one) { return one->shopBanner == banner; });
    return row ? row->title->GetText() : "(no row)";
  };
  EXPECT_EQ(title(), "Winter sale");

  Localization::SetLanguage("Korean");
  Settle();
  EXPECT_EQ(title(), "Gyeoul");
  // A failed EXPECT does not leave the test, so this line and the removal below run even when a
  // title is wrong.
  Localization::SetLanguage("English");
  MasterTable::Instance().ShopBanner.Remove(banner);
}

// A banner's picture from the content server loads on the hub from the strip's first filling on: a strip hidden while
// the picture is on its way shows it when it comes back.
TEST_F(ScreenTest, ABannersPictureFromTheContentServerArrivesThoughTheStripHidesMeanwhile) {
  FakeWebServer cdn;
  // The size of 6 by 2 is what the last checks recognise the served picture by.
  cdn.Serve("/Banner/winter.png", EncodePng(Image(6, 2)));
  ClientUtil::SetCdnUrl(cdn.Url());
  const Ref<ShopBanner> banner = Banner(901, -1);
  banner->Enabled = true;
  banner->Img = "CDN-Banner/winter.png";
  banner->BeginDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
  banner->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(1));
  MasterTable::Instance().ShopBanner.Add(banner);
  // The ASSERTs below return from the test when they fail, so the removal hangs on the scope
  // instead of standing at the end.
  const ScopeExit forget([&] { MasterTable::Instance().ShopBanner.Remove(banner); });
  const auto strip = Show<BannerViewer>(kStrip);
  strip->Init(user, hub);
  strip->Apply(user);
  const Handle<UIListItemBanner> row =
      strip->bannerItems.Find([&](const Handle<UIListItemBanner>& one) { return one->shopBanner == banner; });
  ASSERT_TRUE(row);
  // No Settle comes between Apply and here: the row already exists but its picture does not, so
  // the strip is hidden while the load is still under way.
  EXPECT_FALSE(row->tex->GetTexture());
  strip->SetActive(false);
  Settle();
  strip->SetActive(true);
  Settle();
  ASSERT_TRUE(row->tex->GetTexture());
  EXPECT_EQ(row->tex->GetTexture()->Size(), (Vec2{6, 2}));
  EXPECT_TRUE(row->IsActive());
}

}  // namespace
