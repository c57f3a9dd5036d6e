#pragma once

#include "ui/framework/scene_popup_controller.h"

class GameView;

// The result screen of each battle mode. The battle screen opens the mode's scene when a battle ends; the mode's own
// code says how its controller is set up, by the scene's name:
//
//   BattleResults::SetUp("TrainingDungeonResult", [](GameView& view, Handle<ScenePopupController> screen, bool win)
//   {...});
namespace BattleResults {

using SetUpFunction = std::function<void(GameView& view, Handle<ScenePopupController> screen, bool win)>;

void SetUp(const std::string& sceneName, SetUpFunction setUp);
// The usual set-up: the screen, of class T, is given the battle's engine and the player, and the battle screen after
// them where its Init takes one. True, for a static of the mode's own file:
//
//   const bool kResultScreen = BattleResults::SetUpWithEngine<RaidResult>("RaidResult");
template <class T>
bool SetUpWithEngine(const std::string& sceneName) {
  SetUp(sceneName, [](auto& view, Handle<ScenePopupController> screen, bool) {
    const Handle<T> result = screen.As<T>();
    if (!result) return;
    const Handle<ScenePopupController> battle(&view);
    if constexpr (requires { result->Init(view.master, view.user, battle); }) {
      result->Init(view.master, view.user, battle);
    } else {
      result->Init(view.master, view.user);
    }
  });
  return true;
}

// The scene of a mode's result screen; empty for the modes that have none.
std::string SceneOf(const std::string& mod);
// Whether the mode's screen is the generic one, after which the battle screen reports the end itself.
bool IsGeneric(const std::string& mod);

}  // namespace BattleResults
