#include "features/modes/expedition/expedition_menu.h"

#include "core/server_clock.h"
#include "data/player/battle_setting.h"
#include "data/player/expedition_records.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "ui/screen_fixture.h"

namespace {

class ExpeditionScreens : public ScreenTest {};

// The menu can stand open before the server has told of the player's first expedition: its buttons wait for that
// answer, which then fills the menu.
TEST_F(ExpeditionScreens, TheMenuWaitsForTheFirstExpeditionBeforeItsButtonsDoAnything) {
  ASSERT_FALSE(user->FreeExpeditionInfo);
  const Handle<ExpeditionMenu> menu =
      Open<ExpeditionMenu>("ExpeditionMenu", [this](auto opened) { opened->Init(user, nullptr, false); });
  ASSERT_TRUE(menu);
  for (const char* button : {"found", "claim", "party"}) {
    driver->Tap(button);
    Settle();
    EXPECT_EQ(Top(), menu) << button << " opened nothing";
  }
  EXPECT_FALSE(menu->rewardsWidget->IsActive());

  const auto expedition = New<FreeExpeditionInfo>();
  expedition->StartTime = Util::GetServerTime().AddHours(-2);
  expedition->BattleSetting = user->BattleSetting[0];
  user->FreeExpeditionInfo = expedition;
  menu->OnMessage(nullptr, EPopupMsg::NewUserInfoReceived, {});
  driver->Tap("found");
  Settle();
  EXPECT_TRUE(menu->rewardsWidget->IsActive()) << "the two hours' rewards";
}

}  // namespace
