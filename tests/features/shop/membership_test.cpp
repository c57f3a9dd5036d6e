#include "features/shop/membership.h"
#include "core/server_clock.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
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
  EXPECT_TRUE(dia->activeRoot->IsActive());
  Shot("membership-offer");
  Util::SetServerTime(now.AddSeconds(2));
  engine->StepFor(1.5f);
  EXPECT_FALSE(dia->activeRoot->IsActive()) << "ended while shown";

  user->GoldMemberDate = user->ChainLoginBoostDate = user->StaminaMemberDate = user->SummonMemberDate = now;
  user->DiamondMemberDate = now.AddDays(3);
  offer->UpdateUserInfo(user);
  EXPECT_EQ(offer->bonusViewer->desc->GetText(), ClientUtil::GetLocalStr("DESC_MEMBERSHIP_BONUS_1"));
  for (const auto& set : offer->bonusViewer->bonusIconList) EXPECT_NE(set->icon->GetColor(), Color()) << "greyed";
  Util::ResetServerClock();
}

}  // namespace
