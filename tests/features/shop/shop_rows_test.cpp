#include "base/localization.h"
#include "battle/view/results/reward_popup.h"
#include "data/master/master_iap_item.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/shop/cash_charge.h"
#include "features/shop/shop_box.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"

namespace {

class ShopRowsTest : public ScreenTest {
 protected:
  ShopRowsTest() {
    Localization::LoadCsv("KEY,English,Korean\nTEST_PACK,Starter pack,Pack of the start\nTEST_POUCH,Pouch,Small pouch",
                          Localization::Load::Merge);
  }
  ~ShopRowsTest() override { Localization::SetLanguage("English"); }
};

// Both compose their names in code, so a change of language has to write them again.
TEST_F(ShopRowsTest, ABoxAndADiamondRowWriteTheirNamesAgainWhenTheLanguageChanges) {
  const Ref<MasterDailyShopItem> package = MasterTable::Instance().DailyShop[1];
  package->Name = "TEST_PACK";
  const Ref<CashChargeShop> diamonds = MasterTable::Instance().CashChargeShop[0];
  diamonds->Name = "TEST_POUCH";
  const auto box = Show<UIListItem_ShopIDBox>(R"(<Column><Use template="Shop/ProductBox" ID="1"/></Column>)");
  box->Apply(Value(Ref<MasterIAP_Package>(package)), {}, 0, user, hub);
  const auto row = Show<CashChargingItem>(R"(<Column><Use template="Shop/DiamondRow" itemID="0"/></Column>)");
  row->Init(hub);
  row->UpdateUserInfo(user);
  Settle();
  EXPECT_EQ(box->title->GetText(), "Starter pack");
  EXPECT_EQ(row->itemName->GetText(), "Pouch");

  Localization::SetLanguage("Korean");
  Settle();
  EXPECT_EQ(box->title->GetText(), "Pack of the start");
  EXPECT_EQ(row->itemName->GetText(), "Small pouch");
}

// A time-limited package's own title stands over any row's kind of title; the step after it names it by its name.
TEST_F(ShopRowsTest, ATitleOverrideTitlesItsOwnBoxAndTheNextStepNamesThePackage) {
  const List<Ref<MasterTimeLimitShopItem>>& table = MasterTable::Instance().TimeLimitShop;
  const Ref<MasterTimeLimitShopItem> second = table[1];
  const Ref<MasterTimeLimitShopItem> third = table[2];
  ASSERT_EQ(third->PrevItem, second->ID) << "the shipped steps";
  second->Name = "TEST_PACK";
  second->ExtraInfos.Set("TitleOverride", "TEST_POUCH");
  const auto box = Show<UIListItem_ShopIDBox>(R"(<Column><Use template="Shop/ProductBox" ID="1"/></Column>)");
  box->titleLabelType = UIListItem_ShopBox::TitleLabelType::Number;
  box->Apply(Value(Ref<MasterIAP_Package>(second)), {}, 0, user, hub);
  const auto next = Show<UIListItem_ShopIDBox>(R"(<Column><Use template="Shop/ProductBox" ID="2"/></Column>)");
  next->Apply(Value(Ref<MasterIAP_Package>(third)), {}, 1, user, hub);
  Settle();
  EXPECT_EQ(box->title->GetText(), "Pouch") << "not the row's number 01";
  ASSERT_EQ(next->GetState(), UIListItem_ShopBox::ShopBoxState::NotBuyPrevItem);
  EXPECT_EQ(next->reqDesc->GetText(), FormatLocal("BUY_CONDITION", "Starter pack"));
}

// A free gift's rewards are shown under the package's name, as a purchase's are; without rewards it says nothing, where
// a purchase for currency tells that its goods went to the mailbox.
TEST_F(ShopRowsTest, AFreeGiftShowsItsRewardsUnderThePackagesName) {
  const Ref<MasterDailyShopItem> gift = MasterTable::Instance().DailyShop[0];
  ASSERT_TRUE(gift->BuyWithCurrencyInfo.Empty() && gift->MarketPriceWon == 0) << "the shipped daily gift";
  gift->Name = "TEST_PACK";
  const auto box = Show<UIListItem_ShopIDBox>(R"(<Column><Use template="Shop/ProductBox" ID="0"/></Column>)");
  box->Apply(Value(Ref<MasterIAP_Package>(gift)), {}, 0, user, hub);
  Settle();
  ASSERT_EQ(box->GetState(), UIListItem_ShopBox::ShopBoxState::Buyable);

  box->Buy();
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls[0].function, "ReqFreeDailyShopItem");
  offline->calls[0].finish({.reply = {{"ErrNo", "0"}, {"Rewards", List<Value>{Dict{{"Gold", 500}}}}}});
  Settle();
  const auto popup = Top<RewardPopUp>();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->title->GetText(), "Starter pack");
  Shot("free-gift-rewards");
  popup->ReqClose();
  Settle();

  box->Buy();
  ASSERT_EQ(offline->calls.Count(), 2);
  offline->calls[1].finish({.reply = {{"ErrNo", "0"}}});
  Settle();
  EXPECT_FALSE(Top<RewardPopUp>());
  EXPECT_FALSE(Top<OkPopupBox>()) << "no word of the mailbox for a gift";
}

// A diamond row's bonus stands, with its caption, while the product brings more than its base: green before its first
// purchase; bought once, with no diamonds of its own added and the over-charge not at its height, the whole line goes.
TEST_F(ShopRowsTest, ADiamondRowsBonusGoesWhenNoBonusIsLeft) {
  const Ref<CashChargeShop> diamonds = MasterTable::Instance().CashChargeShop[0];
  diamonds->Extra = 0;
  ASSERT_FALSE(user->IsMaxOverChargeCount());
  const auto row = Show<CashChargingItem>(R"(<Column><Use template="Shop/DiamondRow" itemID="0"/></Column>)");
  row->Init(hub);
  row->UpdateUserInfo(user);
  Settle();
  const int firstBonus = DiamondCount::Of(*diamonds, *user).firstBonus;
  ASSERT_GT(firstBonus, 0) << "the shipped first-purchase bonus";
  EXPECT_TRUE(row->bonusValue->IsActiveInScene());
  EXPECT_EQ(row->bonusValue->GetText(), Format("+{0}", firstBonus));
  EXPECT_EQ(row->bonusName->GetText(), "Bonus");
  EXPECT_TRUE(row->bonusName->IsActiveInScene());

  user->CashChargeHistory.Add(diamonds->ID);
  row->UpdateUserInfo(user);
  Settle();
  EXPECT_FALSE(row->bonusValue->IsActiveInScene());
  EXPECT_FALSE(row->bonusName->IsActiveInScene()) << "no caption left standing without its figure";
}

}  // namespace
