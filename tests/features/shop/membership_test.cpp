#include "features/shop/membership.h"
#include "base/localization.h"
#include "core/server_clock.h"
#include "data/master/general_reward.h"
#include "data/master/master_iap_item.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/shop/one_time_shop_item.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/lists/stock_rows.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/membership_box.h"

namespace {

// The bonus counts at most four memberships, and its marks light up from their number; a membership that ends while
// its box is shown turns off within a second.
TEST_F(ScreenTest, TheMembershipOfferCountsTheRunningOnesAndABoxTurnsOffWhenItsMembershipEnds) {
  const DateTime now = Util::GetServerTime();
  for (DateTime* end : {&user->DiamondMemberDate, &user->GoldMemberDate, &user->ChainLoginBoostDate,
                        &user->StaminaMemberDate, &user->SummonMemberDate}) {
    *end = now.AddDays(3);
  }
  user->DiamondMemberDate = now.AddSeconds(1.5);
  auto offer = Open<SuggestMemberShipPopup>("DoubleMemberSuggest", [&](auto screen) { screen->Init(user); });
  EXPECT_EQ(offer->bonusViewer->desc->GetText(), ClientUtil::GetLocalStr("DESC_MEMBERSHIP_BONUS_4"));
  for (const auto& set : offer->bonusViewer->bonusIconList) EXPECT_EQ(set->icon->GetColor(), Color());
  EXPECT_EQ(offer->items.Count(), 5);
  const Handle<MembershipBox> dia =
      offer->items.Find([](const auto& box) { return box->type == MembershipType::DiaMembership; });
  ASSERT_TRUE(dia);
  EXPECT_TRUE(dia->Activated->IsActive());
  Shot("membership-offer");
  Util::SetServerTime(now.AddSeconds(2));
  engine->StepFor(1.5f);
  EXPECT_FALSE(dia->Activated->IsActive()) << "ended while shown";

  user->GoldMemberDate = user->ChainLoginBoostDate = user->StaminaMemberDate = user->SummonMemberDate = now;
  user->DiamondMemberDate = now.AddDays(3);
  offer->UpdateUserInfo(user);
  EXPECT_EQ(offer->bonusViewer->desc->GetText(), ClientUtil::GetLocalStr("DESC_MEMBERSHIP_BONUS_1"));
  for (const auto& set : offer->bonusViewer->bonusIconList) EXPECT_NE(set->icon->GetColor(), Color()) << "greyed";
  Util::ResetServerClock();
}

}  // namespace

namespace {

// The separate prices add up the numbers of the boxes' price texts, and take the sign of the full package's price.
TEST(MembershipPrices, TheNumbersOfPriceTextsAndTheirSign) {
  struct Case {
    const char* text;
    double number;
    const char* sign;
  };
  for (const Case& c : {Case{"$4.99", 4.99, "$"}, Case{"1,200 won", 1200, ""}, Case{"€3,300.50", 3300.5, "€"},
                        Case{"Not in the store", 0, ""}, Case{"-2", -2, ""}, Case{"₩12,000", 12000, "₩"}}) {
    EXPECT_DOUBLE_EQ(ShopPage_Membership::PriceIn(c.text), c.number) << c.text;
    EXPECT_EQ(ShopPage_Membership::CurrencySign(c.text), c.sign) << c.text;
  }
}

class MembershipPackTest : public ScreenTest {
 protected:
  Handle<SuggestMemberShipPopup> OpenOffer() {
    return Open<SuggestMemberShipPopup>("DoubleMemberSuggest", [&](auto screen) { screen->Init(user); });
  }
};

// The triple package stands in for the full one while it sells, and both show what their memberships cost one by one.
TEST_F(MembershipPackTest, TheTriplePackageIsOfferedBeforeTheFullOneWithTheSeparatePrices) {
  hub->storePrices = {{"membership.login", "$4.99"},       {"membership.diamond", "$9.99"},
                      {"membership.gold", "$4.99"},        {"membership.stamina", "$4.99"},
                      {"membership.summon", "$9.99"},      {"onetime.membership.triple", "$14.99"},
                      {"onetime.membership.max", "$24.99"}};
  const auto offer = OpenOffer();
  ASSERT_TRUE(offer->tripleMemberPack && offer->maxMemberPack);
  EXPECT_TRUE(offer->tripleMemberPack->IsActive());
  EXPECT_FALSE(offer->maxMemberPack->IsActive()) << "the full package waits behind the triple";
  EXPECT_EQ(offer->tripleMemberPack->price->GetText(), "$14.99");
  EXPECT_EQ(offer->tripleMembershipItems.Count(), 3);
  EXPECT_EQ(offer->maxMemberOriPrice->GetText(), "$34.95");
  EXPECT_EQ(offer->tripleMemberOriPrice->GetText(), "$19.97");
  EXPECT_TRUE(Text::Contains(offer->maxMemberTooltip->desc + offer->maxMemberTooltip->TOOLTIP_STRING,
                             ClientUtil::GetLocalStr("PACKAGE_MAXMEMBERSHIP")));
  Shot("membership-packs");

  // Bought elsewhere before: the offer opens on the full package, without a turn.
  user->OneTimeShopHistory.Add(22);
  const auto again = OpenOffer();
  EXPECT_FALSE(again->tripleMemberPack->IsActive());
  EXPECT_TRUE(again->maxMemberPack->IsActive());
  EXPECT_EQ(again->maxMemberPack->GetNode()->LocalScale(), Vec3(1, 1, 1));
}

// A package bought while it is shown shrinks away when nothing of its chain sells, and turns over to the next row of
// its chain when something does.
TEST_F(MembershipPackTest, ABoughtPackageShrinksAwayOrTurnsOverToTheNextOfItsChain) {
  user->OneTimeShopHistory.Add(22);
  auto offer = OpenOffer();
  const Handle<OneTimeShopItem> max = offer->maxMemberPack;
  ASSERT_TRUE(max->IsActive());
  user->OneTimeShopHistory.Add(23);
  offer->UpdateUserInfo(user);
  engine->StepFor(OneTimeShopItem::kShrinkSeconds * 0.8f);
  EXPECT_TRUE(max->IsActive());
  EXPECT_LT(max->GetNode()->LocalScale().x, 0.9f) << "shrinking";
  engine->StepFor(OneTimeShopItem::kShrinkSeconds);
  EXPECT_FALSE(max->IsActive());

  user->OneTimeShopHistory = {};
  offer->Close();
  Settle();
  offer = OpenOffer();
  const Handle<OneTimeShopItem> triple = offer->tripleMemberPack;
  triple->nextItem = offer->maxMemberPack;
  const Vec3 place = triple->GetNode()->LocalPosition();
  user->OneTimeShopHistory.Add(22);
  triple->Apply(user);
  EXPECT_TRUE(offer->maxMemberPack->IsActive()) << "the next row comes up face down";
  EXPECT_EQ(offer->maxMemberPack->GetNode()->LocalPosition(), place);
  EXPECT_TRUE(triple->GetNode()->IsInside(offer->maxMemberPack->GetNode()));
  engine->StepFor(OneTimeShopItem::kFlipDelay + OneTimeShopItem::kFlipSeconds + 0.1f);
  EXPECT_FALSE(triple->IsActive());
  EXPECT_TRUE(offer->maxMemberPack->IsActive());
  EXPECT_NEAR(offer->maxMemberPack->GetNode()->LocalEuler().x, 0, 0.01);
}

// A package's row writes its name itself, so a change of language writes it again while the row stands.
TEST_F(MembershipPackTest, APackageRowWritesItsNameAgainWhenTheLanguageChanges) {
  Localization::LoadCsv("KEY,English,Korean\nTEST_PACK,Triple pack,Pack of three", Localization::Load::Merge);
  MasterTable::Instance().OneTimeShop.GetOr(22)->Name = "TEST_PACK";
  const auto offer = OpenOffer();
  const Handle<OneTimeShopItem> triple = offer->tripleMemberPack;
  ASSERT_TRUE(triple && triple->IsActive());
  EXPECT_EQ(triple->title->GetText(), "Triple pack");

  Localization::SetLanguage("Korean");
  Settle();
  EXPECT_EQ(triple->title->GetText(), "Pack of three");
  Localization::SetLanguage("English");
  Settle();
  EXPECT_EQ(triple->title->GetText(), "Triple pack");
}

// The tooltip of the running memberships names each that runs with its time left, the diamonds first; one that has
// ended is left out, and with none it is empty.
TEST(MembershipTooltipText, NamesTheRunningOnesWithTheirTimeLeft) {
  const DateTime now(2030, 5, 6, 12, 0, 0);
  UserBase user;
  EXPECT_EQ(MembershipTooltip::Build(user, now), "");
  user.ChainLoginBoostDate = now.AddDays(2);
  user.DiamondMemberDate = now.AddHours(5);
  user.GoldMemberDate = now.AddSeconds(-1);
  const std::string text = MembershipTooltip::Build(user, now);
  const size_t dia = text.find(ClientUtil::GetLocalStr("DailyDiaMemberShip"));
  const size_t login = text.find(ClientUtil::GetLocalStr("ChainLoginBoost"));
  ASSERT_NE(dia, std::string::npos) << text;
  ASSERT_NE(login, std::string::npos) << text;
  EXPECT_LT(dia, login);
  EXPECT_EQ(text.find(ClientUtil::GetLocalStr("DailyGoldMemberShip")), std::string::npos) << "ended";
  EXPECT_NE(text.find("[999999](" + ClientUtil::GetRemainTimeStr(TimeSpan::FromHours(5), false, false) + ")[-]"),
            std::string::npos);
  EXPECT_NE(text.find("\n\n"), std::string::npos) << "a blank line between two";
}

// A box tells how long its membership runs; a gift taken today while it ran shows as such, and one taken today after
// its end shows what it was instead.
TEST_F(ScreenTest, AMembershipBoxTellsItsTimeAndTodaysGift) {
  const DateTime now = Util::GetServerTime();
  user->DiamondMemberDate = now.AddDays(3);
  user->LoginGiftTakenTime = now;
  auto offer = Open<SuggestMemberShipPopup>("DoubleMemberSuggest", [&](auto screen) { screen->Init(user); });
  const Handle<MembershipBox> dia =
      offer->items.Find([](const auto& box) { return box->type == MembershipType::DiaMembership; });
  ASSERT_TRUE(dia && dia->todayReward);
  EXPECT_EQ(dia->timeLabel->GetText().rfind(ClientUtil::GetLocalStr("LABEL_JOIN_GUILD") + " ", 0), 0u);
  EXPECT_FALSE(dia->todayReward->IsActive()) << "taken while it ran";

  user->DiamondMemberDate = now.AddSeconds(-60);
  offer->UpdateUserInfo(user);
  ASSERT_TRUE(dia->todayReward->IsActive()) << "taken after its end";
  EXPECT_EQ(dia->todayReward->data->RewardType, dia->mmi->DailyRewards.First()->RewardType);
  EXPECT_FALSE(dia->timeLabel->IsActive());
  Shot("membership-today");
}

}  // namespace
