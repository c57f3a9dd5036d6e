#pragma once

#include "base/base.h"

// The player's options that screens read all the time. Whoever changes one also stores its preference.
struct GameSettings {
  static inline float GameSpeed = 1;          // "BATTLE_SPEED": a battle's time scale
  static inline bool ColorBlindMode = false;  // "COLOR_BLIND": Earth's colour leans towards blue
  static inline bool ShowIllustAnim = true;   // "SHOW_ILLUST_ANIM": the cut-in of a card's illustration
  static inline int PerformanceSetting = 3;   // "PERFORMANCE_SETTING": 0 to 3

  // From the preferences (core/services).
  static void Load();
};
