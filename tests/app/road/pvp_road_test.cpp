#include "app/hub/main_menu.h"
#include "app/road/mode_road.h"
#include "battle/engine/battle_bots.h"
#include "battle/engine/game_master.h"
#include "battle/engine/gm_pvp.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "core/rooms/room_states.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/online/pvp/pvp_result.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/scene/clock.h"
#include "platform/scene/scene.h"

namespace {

Handle<PvPScene> Match() { return Scenes::Find<PvPScene>(); }

class PvPRoad : public ModeRoad {
 protected:
  // Plays the player's side by touch until the room has decided the match, or for `moves` moves.
  void PlayMatch(int moves = 400) {
    driver->WaitUntil([] { return Match() && Match()->started && Match()->gv1 && Match()->gv2; }, "the match");
    const std::string me = Player()->objectId;
    for (int move = 0; move < moves; ++move) {
      Handle<GameView> mine;
      driver->WaitUntil(
          [&] {
            const Handle<PvPScene> match = Match();
            if (!match || match->over) return true;
            mine = match->mapGameViews.GetOr(me);
            if (!mine || !match->pvp || match->pvp->currentTurn != me) return false;
            if (match->actionIndex < match->RoomState()->userActions.Count() || !match->actionBuffer.Empty())
              return false;
            if (match->gv1->waitingForProcess || match->gv2->waitingForProcess) return false;
            if (mine->master->battleStatus->currentPopupBox) return driver->IsVisible("btn");
            return mine->ccc->myTurn && !mine->ccc->IsBlock() && driver->IsVisible("field0");
          },
          "the player's turn");
      if (!Match() || Match()->over) return;
      if (move == 0) Shot("pvp-match");
      const Ref<GameMaster> engine = mine->master;
      const int before = Match()->RoomState()->userActions.Count();
      if (engine->battleStatus->currentPopupBox) {
        Tap("btn");
      } else {
        const Ref<UserAction> act = BestCombinationBot(*engine->battleStatus);
        ASSERT_TRUE(act);
        if (act->Action == "SwapCard") {
          driver->Drag(Format("HandPlace{0}", act->Param2), Format("field{0}", act->Param1));
        } else if (act->Action == "Attack") {
          driver->Drag(Format("field{0}", act->Param1), "attackArea");
        } else if (act->Action == "Discard") {
          driver->Drag(Format("field{0}", act->Param1), "discardArea");
        } else {
          FAIL() << "a move the bot should not make: " << act->Action;
        }
      }
      driver->WaitUntil([&] { return !Match() || Match()->over || Match()->RoomState()->userActions.Count() > before; },
                        "the room to take the move");
      ExpectNoNotYet("the match");
    }
    FAIL() << "the match did not end in " << moves << " moves";
  }
};

TEST_F(PvPRoad, APlayerAloneIsMatchedWithTheBotAndPlaysTheMatchToTheRoomsVerdict) {
  FirstStart();
  MainMenu::Instance->Send(EPopupMsg::ReqJoinLobby, {"PvPLobby", 0.0f, 0, Dict{{"objectId", Player()->objectId}}});
  driver->WaitUntil([] { return LobbyConnection::Searching(); }, "the lobby");
  driver->WaitFor("PvPMatchedPopup/accept");
  Shot("pvp-matched");
  Tap("PvPMatchedPopup/accept");
  driver->WaitUntil([] { return bool(Match()); }, "the match screen");
  Shot("pvp-loading");
  PlayMatch();
  driver->WaitUntil([] { return bool(Scenes::Find<PvPResult>()); }, "the result");
  driver->WaitFor("btnMenu");
  Shot("pvp-result");
  ExpectNoNotYet("the result");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace
