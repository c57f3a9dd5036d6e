/*
 * Writes settings to the preferences, starts a headless game and checks after five frames that
 * render scale, card display flags and effect volume already follow them.
 */
#include "app/startup/application.h"
#include "core/colors.h"
#include "core/server_clock.h"
#include "core/services/game_settings.h"
#include "core/services/sound_manager.h"
#include "data/master/master_table.h"
#include "platform/device/app_folders.h"
#include "platform/device/preferences.h"
#include "platform/render/screen.h"
#include "testing.h"

TEST(StoredSettings, AreInForceFromTheTitleScreenOn) {
  const AppFolders::Temporary install;
  Preferences::SetInt("PERFORMANCE_SETTING", 1);
  Preferences::SetInt("COLOR_BLIND", 1);
  Preferences::SetInt("SHOW_ILLUST_ANIM", 0);
  Preferences::SetFloat("SFX", 0.25f);
  Preferences::Save();
  Preferences::Reload();
  {
    Application game(LaunchOptions{.headless = true});
    game.GetEngine().StepFrames(5);
    EXPECT_EQ(Screen::RenderScale(), 0.5f);
    EXPECT_TRUE(GameSettings::ColorBlindMode);
    EXPECT_FALSE(GameSettings::ShowIllustAnim);
    EXPECT_EQ(SoundManager::Instance()->AudioOneShot->Volume(), 0.25f);
  }
  // GameSettings holds statics that outlive the game, which the inner block has ended by now. The
  // stored values go before Load, or it would read this test's settings back in.
  Preferences::DeleteAll();
  GameSettings::Load();
  MasterTable::Instance().Reset();
  Util::ResetServerClock();
  Localization::Clear();
}
