#include "features/meta/events/snowman_entry.h"
#include "core/server_clock.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// The default content lets two free entries a day, then one by advert, then diamonds from 50, ten more each time.
TEST_F(ScreenTest, TheSnowmanPanelOffersTheDaysFreeThenAdvertThenDiamondEntriesAtARisingPrice) {
  const auto panel = Show<EnterSnowmanPopup>(R"(<Widget component="EnterSnowmanPopup">
      <Label id="freeEnterCount"/><Label id="adEnterCount"/><Label id="cashEnterPrice"/>
      <Widget id="freeEnter"/><Widget id="adEnter"/><Widget id="cashEnter"/></Widget>)");
  user->SnowmanEnterInitDate = Util::GetServerTime().AddDays(1);
  struct Case {
    int used;
    const char* open;
    const char* freeLeft;
    int price;
  };
  for (const Case& day :
       {Case{0, "free", "( 2 / 2 )", 50}, Case{1, "free", "( 1 / 2 )", 50}, Case{2, "ad", "( 0 / 2 )", 50},
        Case{3, "cash", "( -1 / 2 )", 50}, Case{5, "cash", "( -3 / 2 )", 70}}) {
    user->SnowmanEnterCount = day.used;
    panel->Refresh();
    const std::string open = panel->freeEnter->IsActive() ? "free" : panel->adEnter->IsActive() ? "ad" : "cash";
    EXPECT_EQ(open, day.open) << day.used;
    EXPECT_EQ(panel->cashEnter->IsActive(), std::string(day.open) == "cash") << day.used;
    EXPECT_EQ(panel->freeEnterCount->GetText(), day.freeLeft) << day.used;
    EXPECT_EQ(panel->cashEnterPrice->GetText(), std::to_string(day.price)) << day.used;
  }
  user->SnowmanEnterInitDate = Util::GetServerTime().AddDays(-1);  // the count has started again
  panel->Refresh();
  EXPECT_TRUE(panel->freeEnter->IsActive());
  EXPECT_EQ(panel->freeEnterCount->GetText(), "( 2 / 2 )");
}

}  // namespace
