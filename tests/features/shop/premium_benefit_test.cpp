/*
 * Puts two bundle records of thirty summons each into the player's data, opens the benefit menu on
 * that player, and reads the count line back from each tile.
 */
#include "features/shop/premium_benefit.h"

#include "base/localization.h"
#include "base/text.h"
#include "core/local_text.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// Each bundle's tile says what its count counts, whole on the tile: a bare "30 left" names nothing.
TEST_F(ScreenTest, ABundlesTileNamesTheFreeSummonsItCountsAndShowsTheLineWhole) {
  for (const char* bundle : {"bundle.legend", "bundle.hero"}) {
    const auto info = New<PremiumBenefitInfo>();
    info->BundleID = bundle;
    info->GachaCount = 30;
    user->PremiumBenefit.Add(info);
  }
  const auto page = Open<PremiumBenefitMenu>("PremiumBenefitMenu", [&](auto screen) { screen->Init(user); });
  ASSERT_TRUE(page);
  const std::string summon = Text::ToLower(ClientUtil::GetLocalStr("TITLE_SUMMON"));
  // An empty word would be found in any line, so the search below would pass without proving
  // anything.
  ASSERT_FALSE(summon.empty());
  ASSERT_EQ(page->items.Count(), 2);
  for (const Handle<PremiumBenefitItem>& tile : page->items) {
    const std::string line = tile->remainCount->GetText();
    EXPECT_NE(line.find("30"), std::string::npos) << tile->bundleID;
    EXPECT_NE(Text::ToLower(line).find(summon), std::string::npos) << tile->bundleID << ": " << line;
    // The checks above read the label's string; this one asks whether the label had to cut it
    // short to fit.
    EXPECT_FALSE(tile->remainCount->IsTruncated()) << tile->bundleID << ": " << line;
  }
  Shot("premium-benefit-tiles");
}

}  // namespace
