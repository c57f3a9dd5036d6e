/*
 * Plays a live match to its end through taps and drags on the screen. Each round waits until room,
 * views and screen all let the player act, has a bot choose the move, performs it as a gesture and
 * waits for the room to record it. The match is looked up afresh at each step, because its scene
 * can disappear in between.
 */
#include "dev/duel_by_touch.h"

#include "app/hub/game_manager.h"
#include "app/hub/main_menu.h"
#include "battle/engine/battle_bots.h"
#include "battle/engine/game_master.h"
#include "battle/engine/gm_pvp.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "core/rooms/room_states.h"
#include "data/player/user_info.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/driver/driver.h"
#include "platform/scene/scene.h"

namespace {

Handle<PvPScene> Match() { return Scenes::Find<PvPScene>(); }

}  // namespace

// Returns true once the match is over or its scene is gone, false if the moves run out first.
// Answering a popup uses up a move too.
bool PlayDuelByTouch(Driver& driver, int moves, const std::function<void(int move)>& beforeMove) {
  driver.WaitUntil([] { return Match() && Match()->started && Match()->gv1 && Match()->gv2; }, "the match");
  const std::string me = GameManager::Instance()->user_deprecated->objectId;
  for (int move = 0; move < moves; ++move) {
    Handle<GameView> mine;
    driver.WaitUntil(
        [&] {
          const Handle<PvPScene> match = Match();
          if (!match || match->over) return true;
          mine = match->mapGameViews.GetOr(me);
          if (!mine || !match->pvp || match->pvp->currentTurn != me) return false;
          // The bot must not choose from an outdated board: with 5 actions in the room and
          // actionIndex at 4, the wait goes on.
          if (match->actionIndex < match->RoomState()->userActions.Count() || !match->actionBuffer.Empty())
            return false;
          if (match->gv1->waitingForProcess || match->gv2->waitingForProcess) return false;
          if (MainMenu::Instance->IsBattleLoadingShown()) return false;  // the cover of a seat taken back
          if (mine->master->battleStatus->currentPopupBox) return driver.IsVisible("btn");
          return mine->ccc->myTurn && !mine->ccc->IsBlock() && driver.IsVisible("field0");
        },
        "the player's turn");
    // The wait also ends with the match, when mine may still be null, so this comes before its
    // first use.
    if (!Match() || Match()->over) return true;
    if (beforeMove) beforeMove(move);
    const Ref<GameMaster> engine = mine->master;
    const int before = Match()->RoomState()->userActions.Count();
    if (engine->battleStatus->currentPopupBox) {
      driver.Tap("btn");
    } else {
      const Ref<UserAction> act = BestCombinationBot(*engine->battleStatus);
      if (!act) throw DriveError("the bot finds no move on the player's turn");
      if (act->Action == "SwapCard") {
        // Param2 is the source and Param1 the target: 3 and 0 drag HandPlace3 to field0.
        driver.Drag(Format("HandPlace{0}", act->Param2), Format("field{0}", act->Param1));
      } else if (act->Action == "Attack") {
        driver.Drag(Format("field{0}", act->Param1), "attackArea");
      } else if (act->Action == "Discard") {
        driver.Drag(Format("field{0}", act->Param1), "discardArea");
      } else {
        throw DriveError("a move the bot should not make: " + act->Action);
      }
    }
    driver.WaitUntil([&] { return !Match() || Match()->over || Match()->RoomState()->userActions.Count() > before; },
                     "the room to take the move");
  }
  // The last permitted move may itself have ended the match.
  return !Match() || Match()->over;
}
