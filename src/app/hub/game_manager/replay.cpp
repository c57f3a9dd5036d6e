/*
 * Opens a recorded battle for viewing: it trims the recording, loads the battle scene with an
 * engine in replay mode, and loads a controller screen for it. The work is done in the scene's
 * load callback, where the engine is filled before the view is given it, and the controller then
 * receives the same engine and view. The battle's normal ending is replaced by a toast, or by
 * closing both screens.
 */
#include "app/hub/game_manager.h"
#include "app/hub/main_menu.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/replay_controller.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "core/services/object_pool.h"
#include "core/services/textures.h"
#include "ui/framework/load_scene.h"

namespace {

constexpr float kToastHeight = 110;
constexpr float kToastSeconds = 1.5f;

void ToastFinished() {
  if (MainMenu::Instance)
    MainMenu::Instance->Toast(ClientUtil::GetLocalStr("FINISH_REPLAY"), kToastHeight, kToastSeconds);
}

}  // namespace

void GameManager::StartReplay(List<Ref<UserAction>>& actions, const Ref<BattleSnapShot>& start,
                              const PopupListener& father) {
  Log::Error("호출한 곳에서 'StartReplay'를 구현해 주시오");
  OpenReplay(actions, start, father);
}

void GameManager::OpenReplay(List<Ref<UserAction>>& actions, const Ref<BattleSnapShot>& start,
                             const PopupListener& father) {
  // What the battle about to open does not hold goes, and the pools give back their spare copies.
  ClientUtil::ReleaseUnusedPictures();
  if (const Handle<PoolManager> pools = PoolManager::Instance()) pools->ClearPool();
  // The end was the server's to judge: played again, it would report the battle once more.
  if (!actions.Empty() && actions.Last()->Action == "ActBattleEnd") actions.RemoveAt(actions.Count() - 1);

  // A copy, because the callbacks below may run after this call has returned and the caller's list
  // has gone or changed.
  const List<Ref<UserAction>> recorded = actions;
  ClientUtil::LoadScene<GameView>(
      "Battle2",
      [recorded, start, father](Handle<GameView> view) {
        const auto engine = New<GameMaster>();
        engine->battleOrigin = start;
        // The engine plays on a deep copy, so start keeps the opening position for battleOrigin
        // and for the controller.
        engine->battleStatus = Util::DeepCopy(start);
        engine->Replaying = true;
        view->Init(engine, true, false, false, false);
        // The controller arrives in a callback of its own, so this shared cell lets the handler
        // below reach it; it stays null until then.
        const auto controls = New<Handle<ReplayController>>();
        ClientUtil::LoadScene<ReplayController>(
            "ReplayController",
            [recorded, start, engine, view, controls](Handle<ReplayController> screen) {
              *controls = screen;
              screen->Init(recorded, start, engine, view);
            },
            father);
        view->onUserDead = [] { ToastFinished(); };
        const Handle<GameView> weakView = view;
        // Without quit the battle only shows the toast and stays open; with quit the controller
        // closes first, then the view.
        view->overrideBattleEnd = [controls, weakView](bool, bool quit) {
          if (!quit) return ToastFinished();
          if (*controls) (*controls)->Close();
          if (weakView) weakView->Close();
        };
      },
      father);
}
