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
#include "data/client/rankings/pvp_season.h"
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
  Tap("mapBtn");
  driver->Wait(2);
  Tap("PvP");
  // A player without a record of the running season is given one first.
  driver->WaitFor("PvPNewSeasonPopup/ok");
  Shot("pvp-new-season");
  Tap("PvPNewSeasonPopup/ok");
  driver->WaitFor("enter");
  driver->Wait(0.5f);
  Shot("pvp-menu");
  if (!PvPPage::GetCurPvPSeason()->IsDuaringSeason()) {
    Tap("enter");
    driver->WaitFor("PopupBox");
    GTEST_SKIP() << "the season rests this week: no duel can be sought";
  }
  Tap("monsters");
  driver->WaitFor("monsterRow");
  Shot("pvp-monsters");
  driver->Back();
  Tap("tiers");
  driver->WaitFor("tierRow");
  Shot("pvp-tiers");
  driver->Back();

  const int points = Player()->LastPvPSeasonRecord ? Player()->LastPvPSeasonRecord->PvPPoint : 0;
  Tap("enter");
  driver->WaitUntil([] { return LobbyConnection::Searching(); }, "the lobby");
  driver->WaitFor("cancelSearch");
  Shot("pvp-searching");
  // Alone in the lobby, the player is offered the server's bot.
  driver->WaitFor("PvPMatchedPopup/accept");
  Shot("pvp-matched");
  Tap("PvPMatchedPopup/accept");
  driver->WaitUntil([] { return bool(Match()); }, "the match screen");
  Shot("pvp-loading");
  PlayMatch();
  driver->WaitUntil([] { return bool(Scenes::Find<PvPResult>()); }, "the result");
  driver->WaitFor("btnMenu");
  Shot("pvp-result");

  // The result is the room's: the points moved by the verdict, as the backend recorded it.
  const Ref<PvPResultInfo> verdict = Match() ? Match()->resultInfo : Scenes::Find<PvPResult>()->resultInfo;
  ASSERT_TRUE(verdict);
  const bool won = verdict->Winner == Player()->objectId;
  EXPECT_EQ(Player()->LastPvPSeasonRecord->PvPPoint, won ? points + 20 : std::max(0, points - 10));
  Tap("btnRetry");
  driver->WaitFor("enter");
  ExpectNoNotYet("the result");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace
