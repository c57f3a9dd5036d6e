#pragma once

#include "ui/framework/scene_popup_controller.h"

class GameView;

// The result screen of each battle mode. The battle screen opens the mode's scene when a battle ends; the mode's own
// code says how its controller is set up, by the scene's name:
//
//   BattleResults::SetUp("OutpostResult", [](GameView& view, Handle<ScenePopupController> screen, bool win) {...});
namespace BattleResults {

using SetUpFunction = std::function<void(GameView& view, Handle<ScenePopupController> screen, bool win)>;

void SetUp(const std::string& sceneName, SetUpFunction setUp);

// The scene of a mode's result screen; empty for the modes that have none.
std::string SceneOf(const std::string& mod);
// Whether the mode's screen is the generic one, after which the battle screen reports the end itself.
bool IsGeneric(const std::string& mod);

}  // namespace BattleResults
