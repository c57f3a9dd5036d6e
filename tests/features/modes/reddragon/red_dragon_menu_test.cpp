#include "features/modes/reddragon/red_dragon_menu.h"
#include "data/player/user_info.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/decks/battle_setting_selector.h"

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

}  // namespace
