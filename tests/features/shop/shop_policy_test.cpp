#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/shop/shop_menu.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"

namespace {

using ShopPolicyTest = ScreenTest;

// Korea's players read the withdrawal policy in short with its full text a tap away; Japan's read the prepaid
// diamonds' policy with its two notices, which count the paid and the free diamonds; any other country has the full
// withdrawal policy only.
TEST_F(ShopPolicyTest, ThePurchasePolicyShownIsTheOneThePlayersCountryAsksFor) {
  struct Case {
    const char* nation;
    bool root;
    const char* desc;  // empty where the layout's text stays
    bool button;
    bool japan;
  };
  for (const Case& c : {Case{"KR", true, "A store purchase can be withdrawn", true, false},
                        Case{"JP", true, "Diamonds are prepaid", false, true}, Case{"US", false, "", true, false}}) {
    user->NationCode = c.nation;
    const auto shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
    EXPECT_EQ(shop->policyRoot->IsActive(), c.root) << c.nation;
    EXPECT_EQ(shop->policyButton->IsActive(), c.button) << c.nation;
    EXPECT_EQ(shop->policyButtonJP->IsActive(), c.japan) << c.nation;
    if (*c.desc) EXPECT_TRUE(shop->policyDesc->GetText().starts_with(c.desc)) << shop->policyDesc->GetText();
    shop->Close();
    Settle();
  }
  user->Cash = 1'234'567;
  user->HardCash = 1'000'000;
  const auto shop = Open<ShopMenu>("ShopMenu", [&](Handle<ShopMenu> menu) { menu->Init(user); });
  shop->ShowPolicyDetailJP1();
  Settle();
  const Handle<OkPopupBox> box = Scenes::Find<OkPopupBox>();
  ASSERT_TRUE(box);
  EXPECT_NE(box->label->GetText().find("Paid: 1,000,000"), std::string::npos) << box->label->GetText();
  EXPECT_NE(box->label->GetText().find("Free: 234,567"), std::string::npos);
  EXPECT_EQ(box->label->alignment, TextAlignment::Left);
  Shot("policy-japan-funds");
}

}  // namespace
