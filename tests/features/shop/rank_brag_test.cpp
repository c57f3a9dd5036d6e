#include "features/shop/brag_fixture.h"
#include "features/shop/purchase_popups.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

using RankBragTest = BragTest;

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
  ExpectRefusedThenTold(brag, "AddSocialAction_RankGift", {.failed = true, .error = "NAME_BEFORE_POSTING"}, closed);
}

}  // namespace
