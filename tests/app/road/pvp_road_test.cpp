#include "app/hub/main_menu.h"
#include "app/road/mode_road.h"
#include "base/paths.h"
#include "battle/engine/battle_bots.h"
#include "battle/engine/game_master.h"
#include "battle/engine/gm_pvp.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_seed.h"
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
#include "features/online/pvp/training/online_user_viewer.h"
#include "features/online/pvp/training/pvp_training_page.h"
#include "platform/device/child_process.h"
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
            if (MainMenu::Instance->IsBattleLoadingShown()) return false;  // the cover of a seat taken back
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
    if (moves >= 400) FAIL() << "the match did not end in " << moves << " moves";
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
  // The countdown's words are the tower's too, so they speak of a season, not of climbs.
  driver->Expect("seasonTimer", "Season closes in");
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
  PlayMatch(3);
  // Killed in the middle of the match and started again, the game takes its seat back and the match goes on.
  const std::string room = Match()->room->Id();
  const int played = Match()->RoomState()->userActions.Count();
  Quit();
  Launch();
  WaitForHub();
  EXPECT_TRUE(Player()->PvPInfo) << "the start-up hears of the seat";
  driver->WaitUntil([] { return Match() && Match()->started && Match()->gv1 && Match()->gv2; }, "the match again");
  EXPECT_EQ(Match()->room->Id(), room) << "the very match";
  driver->WaitUntil([&] { return Match()->actionIndex >= played; }, "the moves so far, replayed");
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

TEST_F(PvPRoad, TheRankedPageShowsALongNameAndALargeRecord) {
  FirstStart();
  const int season = PvPPage::GetCurPvPSeason()->Season;
  SeedPlayer([season](Dict& profile) {
    profile.Set("Nickname", "Bartholomew Featherstonehaugh-Winterbottom#1234");
    profile.Set("LastPvPSeasonRecord", Dict{{"Season", season},
                                            {"PvPPoint", 1890},
                                            {"Win", 4321},
                                            {"Lose", 1234},
                                            {"InhibitorDestroyCount", 98765},
                                            {"Owner", Player()->objectId}});
  });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  // The menu opens on the tab of the arena's draft, which comes with the arena.
  LiveGameTest::Tap("PvP");
  driver->WaitFor("rankedTab");
  EXPECT_EQ(TakeNotYetRequests(), List<std::string>{"the arena's draft"});
  Tap("rankedTab");
  driver->WaitFor("enter");
  driver->Wait(0.5f);
  Shot("pvp-menu-large");
  EXPECT_FALSE(driver->IsVisible("PvPNewSeasonPopup")) << "the record is of this season";
  ExpectNoNotYet("the ranked page");
}

// The sparring tab: the house partner in the public channel takes the challenge, and the friendly match is played
// to its end; it changes no record.
TEST_F(PvPRoad, ASparringPartnerTakesTheChallengeAndTheFriendlyMatchIsPlayedToItsEnd) {
  FirstStart();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("PvP");
  // A player without a record of the running season is given one first.
  driver->WaitFor("PvPNewSeasonPopup/ok");
  Tap("PvPNewSeasonPopup/ok");
  driver->WaitFor("trainingTab");
  TakeNotYetRequests();  // the menu opens on the arena's tab
  Tap("trainingTab");
  driver->WaitFor("user-Bot-Bramble/challenge");
  driver->WaitFor("me");
  Shot("pvp-training");
  const int points = Player()->LastPvPSeasonRecord ? Player()->LastPvPSeasonRecord->PvPPoint : 0;
  Tap("user-Bot-Bramble/challenge");
  driver->WaitFor("challenging");
  Shot("pvp-training-challenging");
  driver->WaitUntil([] { return bool(Match()); }, "the match screen");
  PlayMatch();
  // A friendly match tells its end in a word and goes back to the lobby, where the room frees both sides again.
  driver->WaitUntil([] { return !Match(); }, "the way back to the lobby");
  EXPECT_FALSE(Scenes::Find<PvPResult>());
  driver->WaitFor("user-Bot-Bramble/challenge");
  driver->WaitUntil(
      [] {
        const auto page = Scenes::Find<PvPTrainingPage>();
        return page && page->me->data && page->me->data->status == "idle";
      },
      "the player free again");
  Shot("pvp-training-after");
  EXPECT_EQ(Player()->LastPvPSeasonRecord ? Player()->LastPvPSeasonRecord->PvPPoint : 0, points) << "a friendly match";
  ExpectNoNotYet("the sparring lobby");
}

// The other player is a second game of its own, on the same server: it comes to the lobby, accepts the match, and
// gives it up once it is under way. It begins with a newcomer's start.
constexpr const char* kSecondGame = R"(tap mapBtn
wait 2
tap PvP
wait-for PvPNewSeasonPopup/ok
tap PvPNewSeasonPopup/ok
wait-for enter
tap enter
wait-for PvPMatchedPopup/accept
tap PvPMatchedPopup/accept
wait-for otherBoard
wait 3
back
wait-for YesNoPopupBox/yes
tap YesNoPopupBox/yes
wait 5
)";

TEST_F(PvPRoad, TwoGamesOnOneServerMeetInTheLobbyAndTheRoomJudgesTheOneWhoLeaves) {
  // Long enough that neither is given the bot while the other is on the way.
  server.reset();
  pvpBotAfterMs = 120'000;
  StartServer();
  File::TemporaryFolder second;
  File::WriteAtomic(second.Path() + "/second.drive", FirstStartScript("Ash") + kSecondGame);
  ChildProcess other(
      Paths::BuildDir() + "/vorendal-dev",
      {"drive", "--server", address, "--data-dir", second.Path() + "/data", second.Path() + "/second.drive"},
      second.Path() + "/errors.log");

  FirstStart();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("PvP");
  driver->WaitFor("PvPNewSeasonPopup/ok");
  Tap("PvPNewSeasonPopup/ok");
  driver->WaitFor("enter");
  if (!PvPPage::GetCurPvPSeason()->IsDuaringSeason()) GTEST_SKIP() << "the season rests this week";
  Tap("enter");
  driver->WaitUntil([] { return LobbyConnection::Searching(); }, "the lobby");
  // The second game has a newcomer's start to make first.
  const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!driver->IsVisible("PvPMatchedPopup/accept") && std::chrono::steady_clock::now() < patience) {
    driver->Wait(0.5f);
  }
  Tap("PvPMatchedPopup/accept");
  driver->WaitUntil([] { return Match() && Match()->started && Match()->seeds.Count() == 2; }, "the match");
  const std::string me = Player()->objectId;
  const Ref<BattleSeed> theirs =
      Match()->seeds.Find([&](const Ref<BattleSeed>& seed) { return seed->userInfo->objectId != me; });
  ASSERT_TRUE(theirs);
  EXPECT_FALSE(theirs->userInfo->objectId.starts_with("Bot")) << "matched with the other game, not the bot";
  EXPECT_EQ(UserBase::GetNickname(theirs->userInfo->Nickname), "Ash");
  Shot("pvp-two-games");

  // The other game gives up: the room, not either game, says who won.
  const auto patienceToo = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Scenes::Find<PvPResult>() && std::chrono::steady_clock::now() < patienceToo) driver->Wait(0.5f);
  ASSERT_TRUE(Scenes::Find<PvPResult>()) << "the result";
  const Ref<PvPResultInfo> verdict = Scenes::Find<PvPResult>()->resultInfo;
  EXPECT_EQ(verdict->Winner, me);
  EXPECT_TRUE(verdict->AbnormalFinish);
  EXPECT_EQ(verdict->Error, "PVP_END_LEFT");
  driver->WaitFor("PopupBox/ok");  // why the match ended so
  Shot("pvp-result-left");
  Tap("PopupBox/ok");
  driver->WaitFor("btnMenu");
  EXPECT_EQ(Player()->LastPvPSeasonRecord->PvPPoint, 20);
  ExpectNoNotYet("the result");
}

// Two games in the sparring lobby: the second challenges the first by its row, the first takes the challenge, and
// the second gives the friendly match up once it is under way.
constexpr const char* kSparringGame = R"(tap mapBtn
wait 2
tap PvP
wait-for PvPNewSeasonPopup/ok
tap PvPNewSeasonPopup/ok
wait-for trainingTab
tap trainingTab
wait-for user-{0}/challenge
tap user-{0}/challenge
wait-for otherBoard
wait 3
back
wait-for YesNoPopupBox/yes
tap YesNoPopupBox/yes
wait 5
)";

TEST_F(PvPRoad, TwoGamesOnOneServerChallengeEachOtherInTheSparringLobby) {
  FirstStart();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("PvP");
  driver->WaitFor("PvPNewSeasonPopup/ok");
  Tap("PvPNewSeasonPopup/ok");
  driver->WaitFor("trainingTab");
  TakeNotYetRequests();
  Tap("trainingTab");
  driver->WaitFor("user-Bot-Bramble/challenge");
  const std::string me = Player()->objectId;

  File::TemporaryFolder second;
  File::WriteAtomic(second.Path() + "/second.drive", FirstStartScript("Ash") + Format(kSparringGame, me));
  ChildProcess other(
      Paths::BuildDir() + "/vorendal-dev",
      {"drive", "--server", address, "--data-dir", second.Path() + "/data", second.Path() + "/second.drive"},
      second.Path() + "/errors.log");
  // The second game has a newcomer's start to make first.
  const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!driver->IsVisible("challenged/accept") && std::chrono::steady_clock::now() < patience) driver->Wait(0.5f);
  ASSERT_TRUE(driver->IsVisible("challenged/accept")) << "challenged by the other game";
  Shot("pvp-training-challenged");
  const auto page = Scenes::Find<PvPTrainingPage>();
  ASSERT_TRUE(page && page->challengedUser->data);
  const std::string theirs = page->challengedUser->data->id;
  EXPECT_FALSE(theirs.starts_with("Bot")) << "the other game, not a house partner";
  Tap("challenged/accept");
  driver->WaitUntil([] { return Match() && Match()->started && Match()->seeds.Count() == 2; }, "the match");
  EXPECT_TRUE(Match()->seeds.Any([&](const Ref<BattleSeed>& seed) { return seed->userInfo->objectId == theirs; }));

  // The other game gives up: the room says who won, and the first game is back in the lobby.
  const auto patienceToo = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Match() && std::chrono::steady_clock::now() < patienceToo) driver->Wait(0.5f);
  EXPECT_FALSE(Match()) << "the match ended";
  driver->WaitFor("user-Bot-Bramble/challenge");
  ExpectNoNotYet("the sparring lobby");
}

}  // namespace
