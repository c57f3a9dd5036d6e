#include "base/scope_exit.h"
#include "core/services/cdn.h"
#include "data/master/general_reward.h"
#include "data/player/user_info.h"
#include "features/shop/purchase_popups.h"
#include "platform/net/fake_web_server.h"
#include "platform/render/image.h"
#include "platform/render/texture.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/screen_fixture.h"

namespace {

using PurchaseQuestionTest = ScreenTest;

// A package's rewards take as few lines as the layout's line allows, spread evenly over them.
TEST(IapPopupLines, FewestEvenLines) {
  struct Case {
    int rewards, maxPerLine, lines, perLine;
  };
  for (const Case& c : {Case{7, 5, 2, 4}, Case{3, 5, 1, 3}, Case{5, 5, 1, 5}, Case{10, 5, 2, 5}, Case{11, 5, 3, 4},
                        Case{1, 5, 1, 1}, Case{0, 5, 0, 0}}) {
    EXPECT_EQ(IapPopup::PackageLines(c.rewards, c.maxPerLine), std::make_pair(c.lines, c.perLine))
        << c.rewards << " in lines of " << c.maxPerLine;
  }
}

// The store's question names the product and shows the store's price and the package's goods; its box grows by a line
// for a second line of goods and shrinks for a single one, and is set back for the next product.
TEST_F(PurchaseQuestionTest, TheStoresQuestionShowsThePackageAndItsStorePriceAndItsYesGoesToTheCaller) {
  hub->storePrices = {{"weekly.lantern.pack", "$4.99"}};
  int yes = 0;
  IapPopup::Ask(hub, user, "weekly.lantern.pack", [&] { ++yes; });
  Settle();
  const Handle<IapPopup> popup = Scenes::Find<IapPopup>();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->title->GetText(), "Lantern bearer's pack");
  EXPECT_EQ(popup->price->GetText(), "$4.99");
  EXPECT_TRUE(popup->packageItemGrid->IsActive());
  EXPECT_EQ(popup->packageItemGrid->maxPerLine, 3);
  const float layout = static_cast<float>(popup->oriInnerBoxHeight);
  EXPECT_EQ(popup->innerBox->Height(), layout - 40) << "one line of goods";
  Shot("store-question");

  List<Ref<GeneralReward>> seven;
  for (int i = 1; i <= 7; ++i) seven.Add(New<GeneralReward>("Gold", i * 1000));
  popup->ApplyPackage(seven, "Seven", "$9.99", {});
  EXPECT_EQ(popup->packageItemGrid->maxPerLine, 4);
  const int second =
      static_cast<int>(popup->packageItemGrid->cellHeight * popup->packageItemGrid->GetNode()->LocalScale().y);
  EXPECT_EQ(popup->innerBox->Height(), layout + static_cast<float>(second - 40));
  EXPECT_EQ(popup->packageItemGrid->GetNode()->Children().Count([](const Handle<Node>& n) { return n->IsActive(); }), 7)
      << "the goods of the product before are gone";
  Shot("store-question-two-lines");

  popup->ApplyShopItem("", "Plain", "$1.99", {});
  EXPECT_FALSE(popup->packageItemGrid->IsActive());
  EXPECT_EQ(popup->innerBox->Height(), layout);
  driver->Tap("IapPopup/yes");
  Settle();
  EXPECT_EQ(yes, 0) << "the last product's yes, which has none";
}

// A store product's picture is loaded from its name, an address too; a name without a picture takes the shop's icon
// of the name's second part.
TEST_F(PurchaseQuestionTest, AStoreProductsPictureComesFromItsAddressOrElseFromTheShopsIcons) {
  Image offer(50, 30);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 50; ++x) std::copy_n(std::array<uint8_t, 4>{230, 120, 40, 255}.data(), 4, offer.At(x, y));
  }
  FakeWebServer cdn;
  cdn.Serve("/offer.png", EncodePng(offer));
  ClientUtil::SetCdnUrl(cdn.Url());
  const ScopeExit forget([] { ClientUtil::SetCdnUrl(""); });
  const auto popup = Open<IapPopup>("IapPopup");
  popup->ApplyShopItem(cdn.Url("/offer.png"), "Offer", "$0.99", {});
  Settle();
  ASSERT_TRUE(popup->shopItemImage->GetTexture());
  EXPECT_EQ(popup->shopItemImage->GetTexture()->Size(), (Vec2{50, 30}));
  EXPECT_TRUE(popup->shopItemImage->IsActive());
  Shot("store-question-picture");
  popup->ApplyShopItem("Shop/FireCard", "Fire", "$0.99", {});
  Settle();
  EXPECT_EQ(popup->shopItemImage->GetTexture(), Texture::Load("ShopIcon/FireCard"));
}

// The trade's question: a product named by its caller or by its type and amount, a price in the currency's name, the
// count left when there is one; its two answers run their actions.
TEST_F(PurchaseQuestionTest, TheTradesQuestionNamesTheGoodItsPriceAndTheCountLeft) {
  int yes = 0, no = 0;
  const auto popup = Open<ShopBuyPopup>("ShopBuyPopup");
  popup->Apply(
      user, "Gold", 3000, -1, "Stamina", 60, [&] { ++yes; }, [&] { ++no; }, "Stamina\nfor the road", {}, false, {}, 2);
  EXPECT_EQ(popup->product->GetText(), "Stamina for the road");
  EXPECT_EQ(popup->price->GetText(), "3,000 Gold");
  EXPECT_TRUE(popup->sellCntDesc->IsActive());
  EXPECT_EQ(popup->sellCntDesc->GetText(), "2 left");
  Shot("trade-question");

  popup->Apply(user, "Cash", 0, -1, "Gold", 8000, [&] { ++yes; }, [&] { ++no; }, "NONE", {}, false, {}, -1);
  EXPECT_EQ(popup->product->GetText(), ClientUtil::GetLocalStr("Gold") + " (8000)");
  EXPECT_EQ(popup->price->GetText(), "Free");
  EXPECT_FALSE(popup->sellCntDesc->IsActive());
  driver->Tap("ShopBuyPopup/no");
  Settle();
  EXPECT_EQ(no, 1);
  EXPECT_EQ(yes, 0);
  EXPECT_FALSE(Scenes::Find<ShopBuyPopup>());

  const auto again = Open<ShopBuyPopup>("ShopBuyPopup");
  again->Apply(user, "Cash", 25, -1, "Gold", 8000, [&] { ++yes; }, {});
  EXPECT_EQ(again->price->GetText(), "25 Diamonds");
  driver->Tap("ShopBuyPopup/yes");
  Settle();
  EXPECT_EQ(yes, 1);
}

}  // namespace
