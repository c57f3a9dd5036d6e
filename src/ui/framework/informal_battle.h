#pragma once

#include <functional>

#include "platform/scene/handle.h"

class ScenePopupController;
struct GameMaster;

// A battle played for show on the battle screen by a screen that stands below it, such as the skin selector's preview
// battle: no server call, no saved progress and no result screen. The battle screen's own layer knows how to start
// one and installs that at start-up; starting one with nothing installed is an error.
namespace InformalBattle {

using Starter = std::function<void(const Handle<ScenePopupController>& battleScreen, const Ref<GameMaster>& engine)>;

void Install(Starter starter);  // an empty one removes it

// For the on-loaded callback of the scene "Battle2": sets the screen up on the engine and starts the battle. The end
// of the battle, or the player's quit, closes the screen and nothing more.
void Start(const Handle<ScenePopupController>& battleScreen, const Ref<GameMaster>& engine);

}  // namespace InformalBattle
