#include "features/modes/reddragon/red_dragon_menu.h"
#include "core/server_clock.h"
#include "core/server_date_time.h"
#include "data/master/enchant_event.h"
#include "data/player/user_info.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/event_strip.h"

namespace {

// The map's call closes the dragon's entry at once; a screen it opened closes later, when the entry's widgets have
// gone with its scene. Neither that screen's Closed nor a question for the deck may reach those widgets.
TEST_F(ScreenTest, AChildThatClosesAfterTheDragonsEntryFindsItClosedAndNothingThrows) {
  const Handle<RedDragonMenu> menu =
      Open<RedDragonMenu>("RedDragon", [&](Handle<RedDragonMenu> screen) { screen->Init(user); });
  ASSERT_TRUE(menu);
  const Ref<RedDragonMenu> entry = menu.Lock();  // as a child screen holds its father
  Handle<ScenePopupController> child;
  ClientUtil::LoadScene<ScenePopupController>(
      "PopupBox", [&](Handle<ScenePopupController> box) { child = box; }, PopupListener(entry));
  Settle();
  ASSERT_TRUE(child);

  entry->OnMessage(nullptr, EPopupMsg::GoToWorldMap, {});
  Settle();
  EXPECT_TRUE(entry->sceneClosed);
  EXPECT_FALSE(entry->battleSettingSelector) << "the entry's widgets went with its scene";
  child->Close();
  Settle();
  bool answered = false;
  entry->OnMessage(nullptr, EPopupMsg::GetCurBattleSettingIndex, {CallbackObject<int>([&](int) { answered = true; })});
  EXPECT_FALSE(answered) << "a closed entry has no deck to tell";
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

TEST_F(ScreenTest, TheDragonsDeckRowShowsNoComfortBonusEvenForAPlayerWhoHasOne) {
  user->ComfortLevel = 3;
  const Handle<RedDragonMenu> menu =
      Open<RedDragonMenu>("RedDragon", [&](Handle<RedDragonMenu> screen) { screen->Init(user); });
  ASSERT_TRUE(menu && menu->battleSettingSelector->comfortLevel);
  EXPECT_FALSE(menu->battleSettingSelector->comfortLevel->IsActiveInScene());
  Shot("dragon-menu-comfort");
}

// The entry lists the running events of the dragon's mode, and no other mode's.
TEST_F(ScreenTest, TheDragonsEntryListsTheRunningEventsOfItsMode) {
  const auto event = [](const std::string& mode, const std::string& desc) {
    const auto row = New<EnchantEvent>();
    row->Atb = mode;
    row->Param1 = "Gold";
    row->Param2 = 2;
    row->Desc = desc;
    row->DayOfWeek = -1;
    row->BeginDate = ServerDateTime(DateTime(2000, 1, 1));
    row->EndDate = ServerDateTime(Util::GetServerTime().AddHours(1));
    return row;
  };
  services.running = {event("Outpost", "CHAPTER_GOLD"), event("RedDragon", "DRAGON_GOLD_{0}")};
  const Handle<RedDragonMenu> menu =
      Open<RedDragonMenu>("RedDragon", [&](Handle<RedDragonMenu> screen) { screen->Init(user); });
  ASSERT_TRUE(menu && menu->eventGrid);
  const auto shown = menu->eventGrid->eventList->GetDataList<Ref<EnchantEvent>>();
  ASSERT_EQ(shown.Count(), 1);
  EXPECT_EQ(shown[0]->Desc, "DRAGON_GOLD_{0}");
  EXPECT_TRUE(menu->eventGrid->IsActiveInScene());
  Shot("dragon-menu-event");
  services.running.Clear();
}

}  // namespace
