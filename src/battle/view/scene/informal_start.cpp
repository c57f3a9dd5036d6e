/*
 * Initialises the battle screen on the given engine, sends the opening action, then makes the
 * battle's end close that screen, throwing if the cast or the send fails.
 */
#include "battle/view/scene/informal_start.h"

#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/view_links.h"

void StartInformalBattle(const Handle<ScenePopupController>& battleScreen, const Ref<GameMaster>& engine) {
  const Handle<GameView> view = battleScreen.As<GameView>();
  if (!view) throw Error("A battle for show needs the battle screen");
  view->Init(engine, true, false, false, false);
  if (!ViewLinks::SendUserAction(*view, New<UserAction>("GameStart", 0, 0))) {
    throw Error("The battle screen has no input to start a battle for show");
  }
  // Both flags are ignored, and the handle is tested because the view may be gone when this runs.
  view->overrideBattleEnd = [weak = view](bool, bool) {
    if (weak) weak->Close();
  };
}
