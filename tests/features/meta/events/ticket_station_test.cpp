#include "features/meta/events/ticket_station.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "ui/framework/popup_controller.h"
#include "ui/screen_fixture.h"

// The shop opened over the station covers it until the shop closes; another screen does not, and a station that is
// closing itself stays hidden.
TEST_F(ScreenTest, TheTicketStationWaitsHiddenWhileTheShopIsOpen) {
  const Ref<MasterDungeonEvent> event = MasterTable::Instance().MasterDungeonEvent.First();
  ASSERT_TRUE(event);
  const Handle<DungeonEventTicketChargingStationPopup> station = Open<DungeonEventTicketChargingStationPopup>(
      "DungeonEventTicketChargingStationPopup", [&](auto screen) { screen->Init(user, event); });
  const auto other = Show<PopupController>(R"(<Widget name="RuneMenu" component="PopupController" active="false"/>)");
  const auto shop = Show<PopupController>(R"(<Widget name="ShopMenu" component="PopupController" active="false"/>)");
  station->OnMessage(other.Lock(), EPopupMsg::Opened, {});
  EXPECT_TRUE(station->IsActive());
  station->OnMessage(shop.Lock(), EPopupMsg::Opened, {});
  EXPECT_FALSE(station->IsActive());
  station->OnMessage(shop.Lock(), EPopupMsg::Closed, {});
  EXPECT_TRUE(station->IsActive());
  station->OnMessage(shop.Lock(), EPopupMsg::Opened, {});
  // Set by hand in place of a real close. The Closed message brought the station back a moment
  // ago; with this flag set the same message must not reactivate a screen that is on its way out.
  station->sceneClosed = true;
  station->OnMessage(shop.Lock(), EPopupMsg::Closed, {});
  EXPECT_FALSE(station->IsActive());
}
