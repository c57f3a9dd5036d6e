#include "features/shop/brag_fixture.h"
#include "features/shop/purchase_popups.h"
#include "platform/device/preferences.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/screen_fixture.h"

namespace {

using PurchaseBragTest = BragTest;

int ShownBoxes(const Handle<PurchaseCompletePopup>& popup) {
  return popup->grid->GetNode()->GetAllInChildren<ItemBox>().Count(
      [](const Handle<ItemBox>& box) { return box->IsActiveInScene(); });
}

// The result lists each reward once, a hero's record as one of its kind; the switch is on until turned off, and lasts.
TEST_F(PurchaseBragTest, TheResultShowsEachRewardAndItsSwitchIsKeptOnTheDevice) {
  Preferences::DeleteKey(PurchaseCompletePopup::kBragKey);
  const Dict reply{{"Rewards", List<Value>{Value(Dict{{"SuperGem", 30}}), Value(Dict{{"Gold", 1'234'567}}),
                                           Value(Dict{{"NewCard", Dict{{"MasterCardID", 3}}}, {"OverlapCnt", 1}})}}};
  const auto popup = Open<PurchaseCompletePopup>(
      "PurchaseCompletePopup", [&](Handle<PurchaseCompletePopup> p) { p->Apply(reply, "LABEL_BUY_SUCCESS"); });
  EXPECT_EQ(popup->mainTitle->GetText(), "Bought!");
  EXPECT_EQ(ShownBoxes(popup), 3);
  EXPECT_TRUE(popup->check->IsActive()) << "no stored choice tells";
  Settle();
  Shot("purchase-complete");
  driver->Tap("toggleBrag");
  EXPECT_FALSE(popup->check->IsActive());
  EXPECT_FALSE(PurchaseCompletePopup::Brags());
  popup->Apply({}, "LABEL_BUY_SUCCESS");
  EXPECT_FALSE(popup->check->IsActive()) << "the stored no";
  driver->Tap("toggleBrag");
  EXPECT_EQ(Preferences::GetInt(PurchaseCompletePopup::kBragKey, -1), 1) << "two toggles store the yes";
}

// The offer names a purchase in diamonds by its own words. Its telling asks nothing of the server and leaves it open;
// a "no" asks again, and its yes closes the offer and the opener hears.
TEST_F(PurchaseBragTest, TheOfferNamesThePurchaseAndItsTellingAsksNothing) {
  for (const auto& [giftType, words] :
       {std::pair{"Cash", "with diamonds"}, std::pair{"Gold", "what you bought, and"}}) {
    const auto offer = Open<PurchaseBragPopup>("PurchaseBragPopup");
    offer->Apply(giftType);
    EXPECT_NE(offer->desc->GetText().find(words), std::string::npos) << giftType;
    offer->Close();
    Settle();
  }
  const auto offer = Open<PurchaseBragPopup>("PurchaseBragPopup");
  bool closed = false;
  offer->Apply("Cash", [&] { closed = true; });
  Settle();
  Shot("purchase-brag");
  driver->Tap("brag");
  Settle();
  EXPECT_TRUE(offline->calls.Empty()) << "no call";
  EXPECT_TRUE(offer);
  EXPECT_FALSE(closed);
  driver->Tap("no");
  driver->WaitFor("YesNoPopupBox/yes");
  driver->Tap("YesNoPopupBox/yes");
  Settle();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(Scenes::Find<PurchaseBragPopup>());
}

}  // namespace
