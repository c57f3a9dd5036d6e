// The skin pop-up's question to buy a look, answered after the hero it was asked for has left the pop-up: the card
// menu under it closed, or moved on to another hero.

#include "features/cards/skins/card_skin_popup.h"

#include "battle/model/card_info.h"
#include "data/player/player_fixture.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

constexpr int kCole = 0;    // a starting knight
constexpr int kWinter = 1;  // his look on sale for diamonds
constexpr int kCash = 5000;

class CardSkinPopupTest : public ScreenTest {
 protected:
  CardSkinPopupTest() {
    user->Cash = kCash;
    cole = CardInfo::CreateMockCardInfo(9001, kCole, 1, 0);
    other = CardInfo::CreateMockCardInfo(9002, kCole, 1, 0);
    user->allCards.Add(cole);
    user->allCards.Add(other);
    viewer = Show<MenuCardViewer>(R"(<Use template="Cards/MenuCard"/>)");
    viewer->Apply(cole);
    popup = Open<CardSkinPopup>("CardSkinPopup", [&](Handle<CardSkinPopup> shown) {
      shown->Apply(user, viewer, [this] { ++closed; }, nullptr);
    });
    const auto winter = popup->cardSkinList->GetAllItems<UIListItemCardSkin>().Find(
        [](const auto& row) { return row->GetData() && row->GetData()->ID == kWinter; });
    popup->SetCenter(winter);
    Settle();
  }

  // The question asked for the look in the middle.
  void Ask() {
    popup->BuyCardSkin();
    Settle();
    ASSERT_TRUE(driver->IsVisible("yes"));
  }
  int BuyCalls() const {
    return offline->calls.Count([](const TestPlayerHost::Call& call) { return call.function == "BuyCardSkin"; });
  }

  Ref<CardInfo> cole, other;
  Handle<MenuCardViewer> viewer;
  Handle<CardSkinPopup> popup;
  int closed = 0;
};

TEST_F(CardSkinPopupTest, AYesBuysTheLookForTheHeroItWasAskedFor) {
  Ask();
  driver->Tap("yes");
  Settle();
  ASSERT_EQ(BuyCalls(), 1);
  EXPECT_EQ(offline->calls.Last().parameters["UserCardID"], cole->ID);
  EXPECT_EQ(offline->calls.Last().parameters["SkinID"], kWinter);
}

// The card menu under the pop-up went while the question stood: the yes read the hero through the gone viewer.
TEST_F(CardSkinPopupTest, AYesAfterTheHerosCardWentClosesThePopUpAndBuysNothing) {
  Ask();
  Destroy(viewer->GetNode());
  Settle();
  driver->Tap("yes");
  Settle();
  EXPECT_EQ(BuyCalls(), 0);
  EXPECT_EQ(user->Cash, kCash);
  EXPECT_FALSE(Scenes::Find<CardSkinPopup>());
  EXPECT_EQ(closed, 1);
}

// The viewer shows another hero now: the look asked for is not bought for it.
TEST_F(CardSkinPopupTest, AYesAfterTheViewerMovedToAnotherHeroBuysNothingForEither) {
  Ask();
  viewer->Apply(other);
  driver->Tap("yes");
  Settle();
  EXPECT_EQ(BuyCalls(), 0);
  EXPECT_EQ(user->Cash, kCash);
  EXPECT_FALSE(Scenes::Find<CardSkinPopup>());
}

// A look with a picture of its own leaves the transcendence picture nothing to choose: its caption goes, the toggle
// stays in its place, and a press on it only redraws the buttons.
TEST_F(CardSkinPopupTest, ALookWithItsOwnPictureHidesOnlyTheCaptionOfTheTranscendencePicture) {
  EXPECT_FALSE(popup->showTRSkinLabel->GetNode()->IsActive());
  EXPECT_TRUE(driver->IsVisible("trPicture"));
  const bool shown = cole->ShowTRSkin;
  driver->Tap("trPicture");
  Settle();
  EXPECT_EQ(cole->ShowTRSkin, shown);
  EXPECT_TRUE(hub->toasts.Empty());
}

}  // namespace
