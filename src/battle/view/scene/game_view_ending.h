#pragma once

#include "platform/scene/handle.h"

class IPopup;

// How the battle screen's battle ends. A screen that takes the end over sets the hooks.
struct GameViewEnding {
  std::function<void(bool win, bool quit)> overrideBattleEnd;
  Callback onUserDead;
  Callback overridOnQuit;
  Handle<IPopup> myResultPopup;  // [optional] from the moment it has loaded
  bool crashed = false;          // a crash report went out for this battle
  bool startClose = false;
};
