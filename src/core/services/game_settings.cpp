/*
 * Loads the saved options into the shared settings, with a default for each; a flag is on only
 * when its number is 1.
 */
#include "core/services/game_settings.h"

#include "platform/device/preferences.h"

void GameSettings::Load() {
  GameSpeed = Preferences::GetFloat("BATTLE_SPEED", 1);
  ColorBlindMode = Preferences::GetInt("COLOR_BLIND", 0) == 1;
  ShowIllustAnim = Preferences::GetInt("SHOW_ILLUST_ANIM", 1) == 1;
  PerformanceSetting = Preferences::GetInt("PERFORMANCE_SETTING", 3);
}
