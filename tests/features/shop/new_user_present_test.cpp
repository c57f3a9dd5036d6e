#include "core/server_clock.h"
#include "data/master/master_table.h"
#include "data/master/master_user_level.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/shop/first_purchase.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"

namespace {

// The game's plan of seven welcome gifts, the third of which is given one of three pictures.
class NewUserPresentTest : public ScreenTest {
 protected:
  NewUserPresentTest() {
    MasterTable::Instance().NewUserPresent[2]->Img = "Cash1,Cash3,Cash5";
    user->NewUserPresentTypeID = 0;
    user->NewUserPresentDay = 3;
    user->NewUserPresentTakenDate = Util::GetServerTime().AddDays(-1);
  }

  Handle<NewUserPresentPopup> OpenGifts() {
    return Open<NewUserPresentPopup>("NewUserPresentPopup", [&](auto popup) { popup->Init(user); });
  }
};

// On the third day the first two are received and tinted, the third is today's until its gift is taken, and the rest
// stand as they are.
TEST_F(NewUserPresentTest, TheDaysBeforeAreReceivedAndTodaysIsMarkedUntilTaken) {
  const Handle<NewUserPresentPopup> popup = OpenGifts();
  const Handle<NewUserPresent> panel = popup->panel;
  ASSERT_EQ(panel->items.Count(), 7);
  Shot("welcome-gifts");
  for (int i = 0; i < 7; ++i) {
    const Handle<NewUserPresentItem>& tile = panel->items[i];
    EXPECT_EQ(tile->received->IsActive(), i < 2) << i;
    EXPECT_EQ(tile->selected->IsActive(), i == 2) << i;
    EXPECT_EQ(tile->img->GetColor(), i < 2 ? panel->pastItemColor : Color(1, 1, 1, 1)) << i;
  }
  const List<std::string> pictures = panel->items[2]->randomImgs;
  EXPECT_EQ(pictures.Count(), 3);
  EXPECT_TRUE(popup->takeBtn->IsInteractable());
  EXPECT_FALSE(panel->timer->IsActive()) << "no wait for the next gift while today's is there to take";

  popup->ReqReward();
  ASSERT_FALSE(offline->calls.Empty());
  EXPECT_EQ(offline->calls.Last().function, "ReqNewUserPresent");
  EXPECT_EQ(offline->calls.Last().parameters, (Dict{{"Day", 3}}));
  user->NewUserPresentTakenDate = Util::GetServerTime();
  popup->UpdateUserInfo();
  Shot("welcome-gift-taken");
  EXPECT_FALSE(panel->items[2]->selected->IsActive()) << "taken today";
  EXPECT_FALSE(panel->items[2]->received->IsActive()) << "received only once the plan has moved past it";
  EXPECT_EQ(panel->items[2]->img->GetColor(), Color(1, 1, 1, 1));
  ASSERT_TRUE(panel->items[2]->Highlight);
  EXPECT_TRUE(panel->items[2]->Highlight->IsActive()) << "a highlighted day keeps its mark until the plan moves on";
  EXPECT_FALSE(panel->items[3]->received->IsActive());
  EXPECT_FALSE(popup->takeBtn->IsInteractable());
  EXPECT_TRUE(panel->timer->IsActive()) << "the wait for tomorrow's";
}

// A day past the plan's last hides the gifts.
TEST_F(NewUserPresentTest, APlanPastItsLastDayIsHidden) {
  user->NewUserPresentDay = 8;
  EXPECT_FALSE(OpenGifts()->panel->IsActive());
}

}  // namespace
