#include "data/player/player_fixture.h"
#include "features/shop/purchase_popups.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

using RankBragTest = ScreenTest;

TEST_F(RankBragTest, TheFirstThreePlacesShowTheirMedalsAndOthersTheirNumber) {
  const auto brag = Open<HighRankBragPopup>("HighRankBragPopup");
  for (const int rank : {1, 2, 3, 12345}) {
    brag->Apply(user, rank);
    EXPECT_EQ(brag->first->IsActive(), rank == 1) << rank;
    EXPECT_EQ(brag->second->IsActive(), rank == 2) << rank;
    EXPECT_EQ(brag->third->IsActive(), rank == 3) << rank;
    EXPECT_EQ(brag->other->IsActive(), rank > 3) << rank;
  }
  EXPECT_EQ(brag->other->GetText(), "12345");
  Settle();
  Shot("high-rank-brag");
}

// A refused telling leaves the offer open with the server's reason; a told one thanks and closes, and the opener hears.
TEST_F(RankBragTest, ATellingThatTheServerRefusesKeepsTheOfferOpen) {
  const auto brag = Open<HighRankBragPopup>("HighRankBragPopup");
  bool closed = false;
  brag->Apply(user, 2, [&] { closed = true; });
  driver->Tap("brag");
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls.Last().function, "AddSocialAction_RankGift");
  offline->calls.Last().finish({.failed = true, .error = "NAME_BEFORE_POSTING"});
  Settle();
  EXPECT_TRUE(brag);
  EXPECT_FALSE(closed);
  ASSERT_FALSE(hub->toasts.Empty());
  EXPECT_EQ(hub->toasts.Last(), "Choose your captain's name before telling your friends.");
  driver->Tap("brag");
  offline->calls.Last().finish({.reply = Dict{{"ErrNo", "0"}}});
  Settle();
  EXPECT_EQ(hub->toasts.Last(), "Your friends have been told.");
  EXPECT_TRUE(closed);
  EXPECT_FALSE(Scenes::Find<HighRankBragPopup>());
}

}  // namespace
