// Ranked duels: the bot's match, the ranked page, a search taken up again, and two games on one server.
#include "app/road/pvp_road.h"

#include "app/hub/main_menu.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/world_map.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/view/scene/game_view.h"
#include "data/client/rankings/pvp_season.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/client/rooms/room_client.h"
#include "data/master/master_pvp.h"
#include "data/player/pvp_records.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "dev/duel_by_touch.h"
#include "features/cards/decks/select_card_popup.h"
#include "features/online/pvp/arena/pvp_arena_page.h"
#include "features/online/pvp/pvp_match_popups.h"
#include "features/online/pvp/pvp_menu.h"
#include "features/online/pvp/pvp_popups.h"
#include "features/online/pvp/pvp_result.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/device/preferences.h"
#include "platform/render/screen.h"
#include "platform/scene/clock.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "server/store/database.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/decks/ui_list_item_deck.h"
#include "ui/widgets/decks/user_stat_viewer.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

TEST_F(PvPRoad, APlayerAloneIsMatchedWithTheBotAndPlaysTheMatchToTheRoomsVerdict) {
  FirstStart();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("PvP");
  // A player without a record of the running season is given one first: a newcomer's tier grows in the middle, with
  // no earlier one beside it.
  driver->WaitFor("PvPNewSeasonPopup/ok");
  Shot("pvp-new-season");
  {
    const auto popup = Scenes::Find<PvPNewSeasonPopup>();
    EXPECT_FALSE(popup->oldRankItem->GetNode()->IsActive());
    EXPECT_FALSE(popup->arraow->IsActive());
    EXPECT_EQ(popup->newRankItem->GetNode()->LocalPosition().x, 0);
    EXPECT_GT(popup->newRankItem->GetNode()->LocalScale().x, 1) << "grown";
  }
  Tap("PvPNewSeasonPopup/ok");
  driver->WaitFor("enter");
  driver->Wait(0.5f);
  Shot("pvp-menu");
  ExpectTheHubsBackButtonAlone(Scenes::Find<PvPMenu>()->GetNode(), "the duels' menu");
  ASSERT_TRUE(PvPPage::GetCurPvPSeason()->IsDuaringSeason()) << "the server's clock stands in a season";
  // The countdown's words are the tower's too, so they speak of a season, not of climbs.
  driver->Expect("seasonTimer", "Season closes in");
  Tap("monsters");
  driver->WaitFor("monsterRow");
  Shot("pvp-monsters");
  driver->Back();
  // The tiers open on the player's own, the lowest, with what a season in it pays.
  Tap("tiers");
  driver->WaitFor("tierRow");
  driver->Wait(0.3f);
  {
    const auto tiers = Scenes::Find<PvPRankInfoPopup>();
    ASSERT_TRUE(tiers && tiers->shownTier);
    EXPECT_EQ(tiers->shownTier->Order, 0);
    const int paid = tiers->shownTier->Rewards.Count();
    ASSERT_GT(paid, 0);
    for (int i = 0; i < tiers->rewardBoxs.Count(); ++i)
      EXPECT_EQ(tiers->rewardBoxs[i]->IsActive(), i < paid) << "reward box " << i;
  }
  Shot("pvp-tiers");
  CloseByTheHubsBackButton("PvPRankInfoPopup");

  // The deck as the page counts it, at even growth: the match deals these very cards.
  const auto shown = [](const Handle<Label>& label) {
    std::string digits = label->GetText();
    std::erase_if(digits, [](char c) { return c < '0' || c > '9'; });
    return std::stoll(digits);
  };
  const Handle<UserStatViewer> deckStat =
      Scenes::Find<PvPMenu>()->pvpPage->battleSettingSelector->currentStatViewer()->userStat;
  const int64_t pageAttack = shown(deckStat->attack), pageHealth = shown(deckStat->health);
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
  // The match begun, the lobby is left, and its leave ends the hub's mark of a duel under way.
  driver->WaitUntil([] { return !LobbyConnection::Searching(); }, "the lobby left");
  EXPECT_FALSE(MainMenu::Instance->pvpBattling);
  Shot("pvp-loading");
  // The cards each board has yet to deal wait off its own outer edge: the first board's on the left, the second's
  // mirrored to the right.
  driver->WaitUntil([] { return Match()->mapGameViews.Count() == 2; }, "the boards dressed");
  {
    const List<float> first = WaitingCardsX(*Match()->gv1);
    const List<float> second = WaitingCardsX(*Match()->gv2);
    ASSERT_FALSE(first.Empty() || second.Empty()) << "cards wait in both decks";
    EXPECT_TRUE(first.All([](float x) { return x < 0; }));
    EXPECT_TRUE(second.All([&](float x) { return x == -first[0]; }));
    // Both boards deal the deck that the page counted, the bot's being the player's deck again.
    for (const Handle<GameView>& view : {Match()->gv1, Match()->gv2}) {
      const BattleUser& side = *view->master->battleOrigin->User;
      EXPECT_EQ(ToInt32(side.cardinfos.Sum(&CardInfoInBattle::AtkOrigin)), pageAttack);
      EXPECT_EQ(side.maxHP, pageHealth);
    }
  }
  // A ranked match shows each side's tier under its name, and no card.
  driver->WaitUntil(
      [] { return Match()->pvpTier1->GetNode()->IsActiveInScene() && Match()->pvpTier2->GetNode()->IsActiveInScene(); },
      "the tiers of both sides");
  for (int side = 0; side < 2; ++side) {
    const Handle<PvPRankItem>& tier = side == 0 ? Match()->pvpTier1 : Match()->pvpTier2;
    ASSERT_TRUE(tier->mprt);
    EXPECT_FALSE(tier->mainTitle->GetText().empty());
    EXPECT_FALSE((side == 0 ? Match()->repCard1 : Match()->repCard2)->GetNode()->IsActiveInScene());
  }
  EXPECT_LT(Match()->pvpTier1->GetNode()->WorldPosition().x, Match()->pvpTier2->GetNode()->WorldPosition().x)
      << "each under its own name";
  PlayMatch(3);
  Shot("pvp-match-tiers");
  // A connection lost and taken back, twice: each connection keeps its own heartbeat going, so the heartbeats grow
  // with the seats taken. They are counted over a span of the game's clock, on which they run, whatever the machine's
  // pace: each connection's beat every half second, give or take one at either end of the span.
  // A seat that a loaded machine loses and takes back within the span adds its beat part way: the span is counted
  // again then, over the seats that stand.
  const auto expectBeats = [&](int timers) {
    for (int tries = 0;; ++tries) {
      const int before = Match()->heartBeats;
      const double from = FrameClock::Now();
      driver->Wait(3);
      const double span = FrameClock::Now() - from;
      if (Match()->connections != timers && tries < 3) {
        timers = Match()->connections;
        continue;
      }
      EXPECT_NEAR(Match()->heartBeats - before, timers * span / PvPScene::kHeartBeatSeconds, timers)
          << "heartbeats of " << timers << " seats over " << span << " s of the game's clock";
      return;
    }
  };
  const int firstConnections = Match()->connections;
  ASSERT_GE(firstConnections, 1);
  expectBeats(firstConnections);
  for (int lost = 0; lost < 2; ++lost) {
    const Ref<JoinedRoom> seat = Match()->room;
    seat->Leave(false);
    driver->WaitUntil(
        [&] { return Match()->room != seat && !Match()->reconnectRoutine.IsRunning() && Match()->room->IsConnected(); },
        "the seat taken back");
  }
  // A loaded machine may lose a seat of its own accord as well, and that one is taken back the same way.
  const int connections = Match()->connections;
  ASSERT_GE(connections, firstConnections + 2);
  expectBeats(connections);
  // Killed in the middle of the match and started again, the game takes its seat back and the match goes on.
  const std::string room = Match()->room->Id();
  const int played = Match()->RoomState()->userActions.Count();
  KillGame();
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
  // The room goes a while after its verdict, and its heartbeats with it: the result stays until the player leaves it,
  // with no word of a lost connection.
  const auto read = std::chrono::steady_clock::now() + std::chrono::seconds(25);
  while (std::chrono::steady_clock::now() < read) driver->Wait(0.25f);
  EXPECT_TRUE(Scenes::Find<PvPResult>()) << "the result closed under the player";
  EXPECT_FALSE(Match() && Match()->reconnectRoutine.IsRunning()) << "a lost connection taken back";

  // The result is the room's: the points moved by the verdict, as the backend recorded it.
  const Ref<PvPResultInfo> verdict = Match() ? Match()->resultInfo : Scenes::Find<PvPResult>()->resultInfo;
  ASSERT_TRUE(verdict);
  const bool won = verdict->Winner == Player()->objectId;
  EXPECT_EQ(Player()->LastPvPSeasonRecord->PvPPoint, won ? points + 20 : std::max(0, points - 10));
  const Handle<PvPResult> result = Scenes::Find<PvPResult>();
  const Handle<Label> banner = won ? result->win : result->lose;
  ASSERT_TRUE(banner);
  EXPECT_TRUE(banner->GetNode()->IsActiveInScene());
  EXPECT_EQ(banner->GetText(), won ? "WIN" : "LOSE");
  // Again clicks the duels' token. The game started again has a token not clicked yet, whose arena badge is lit by
  // the day's free arena start, and a lit badge opens the menu on the arena's tab.
  Tap("btnRetry");
  driver->WaitUntil([] { return bool(Scenes::Find<PvPMenu>()); }, "the duels' menu again");
  EXPECT_EQ(Preferences::GetInt("SelectedPvPTab", -1), PvPMenu::PVP_ARENA_PAGE_INDEX);
  {
    // The arena tab's badge counts the free starts.
    const Handle<PvPMenu> menu = Scenes::Find<PvPMenu>();
    ASSERT_TRUE(menu->pvpArenaNoti->IsActiveInScene());
    ASSERT_TRUE(menu->pvpArenaNotiNum);
    EXPECT_EQ(menu->pvpArenaNotiNum->GetText(), ToText(PvPArenaPage::GetFreeStartCount(*Player())));
    EXPECT_TRUE(menu->pvpArenaNotiNum->GetNode()->IsActiveInScene());
  }
  Tap("rankedTab");
  driver->WaitFor("enter");
  ExpectNoNotYet("the result");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// The server dies right after it relayed a move of the player's, before the rooms' writer put it on the disk (the
// test holds the rooms' file meanwhile). The match made again lacks the move; the game, taking its seat back, sends
// it again, and the room takes it at its place: the match goes on with every move that the game was shown.
TEST_F(PvPRoad, AMoveRelayedJustBeforeTheServerDiedComesBackFromTheGameAndTheMatchGoesOn) {
  FirstStart();
  OpenDuels();
  driver->WaitFor("enter");
  Tap("enter");
  driver->WaitFor("PvPMatchedPopup/accept");
  Tap("PvPMatchedPopup/accept");
  PlayMatch(2);
  std::optional<Database> holder;
  PlayDuelByTouch(*driver, 1, [&](int) {
    holder.emplace(serverFolder.Path() + "/rooms.sqlite");
    holder->Run("BEGIN IMMEDIATE");
  });
  ASSERT_TRUE(Match() && !Match()->over);
  // The game holds the move as the room's: nothing of its own is left to send.
  driver->WaitUntil(
      [] {
        return Match()->actionBuffer.Empty() &&
               Match()->validatedActionIndex >= Match()->RoomState()->userActions.Count();
      },
      "the move confirmed");
  const std::string room = Match()->room->Id();
  const int connections = Match()->connections;
  const List<std::string> shown = Wire(Match()->RoomState());
  ASSERT_EQ(Match()->RoomState()->userActions.Last()->UserId, Player()->objectId) << "the player's move, relayed";
  server->Kill();
  holder.reset();
  const int kept = KeptMoves(room);
  ASSERT_GE(kept, 0) << "the match is on the disk";
  ASSERT_LT(kept, shown.Count()) << "the move did not reach the disk";
  RestartUntilTheSeatIsTakenBack(connections, shown.Count(), "the seat taken back and the move taken again");
  EXPECT_EQ(Match()->room->Id(), room) << "the very match";
  const List<std::string> again = Wire(Match()->RoomState());
  for (int i = 0; i < shown.Count(); ++i) EXPECT_EQ(again[i], shown[i]) << "action " << i;
  // The room lists the moves again before the game has checked them: one at a time, each once the room has its
  // viewer events, a round trip apart on the wall's clock.
  driver->WaitUntil([&] { return Match()->broken || Match()->validatedActionIndex >= shown.Count(); },
                    "every move played checked against the room's");
  EXPECT_FALSE(Match()->broken) << "the room placed each move as it was played";
  EXPECT_TRUE(Match()->shownTail.Empty()) << "every move played is the room's again";
  PlayMatch();
  driver->WaitUntil([] { return bool(Scenes::Find<PvPResult>()); }, "the result");
  ExpectNoNotYet("the result");
}

// The server's bot keeps no memory across a stop: made again over the room's list, it must choose each move it had
// shown, for the game to find the match it was playing. Its moves follow from the match and its seeds alone.
TEST_F(PvPRoad, ABotsMoveRelayedJustBeforeTheServerDiedIsMadeAgainByTheBotMadeAgain) {
  FirstStart();
  OpenDuels();
  driver->WaitFor("enter");
  Tap("enter");
  driver->WaitFor("PvPMatchedPopup/accept");
  Tap("PvPMatchedPopup/accept");
  PlayMatch(2);
  const std::string me = Player()->objectId;
  const auto botMoved = [&](int from) {
    const List<Ref<UserActionPvp>>& actions = Match()->RoomState()->userActions;
    for (int i = from; i < actions.Count(); ++i) {
      if (actions[i]->UserId != me) return Match()->validatedActionIndex >= actions.Count();
    }
    return false;
  };
  Database holder(serverFolder.Path() + "/rooms.sqlite");
  holder.Run("BEGIN IMMEDIATE");  // nothing more reaches the rooms' file; its writer waits and tries again
  const int heldAt = Match()->RoomState()->userActions.Count();
  for (int move = 0; move < 12 && !Match()->over && !botMoved(heldAt); ++move) {
    PlayDuelByTouch(*driver, 1);
    driver->WaitUntil(
        [&] {
          return Match()->over || botMoved(heldAt) ||
                 (Match()->pvp->currentTurn == me && Match()->actionBuffer.Empty() &&
                  Match()->validatedActionIndex >= Match()->RoomState()->userActions.Count());
        },
        "the bot's move, or the player's turn");
  }
  ASSERT_TRUE(Match() && !Match()->over);
  ASSERT_TRUE(botMoved(heldAt)) << "a move of the bot's, shown";
  const std::string room = Match()->room->Id();
  const int connections = Match()->connections;
  const List<std::string> shown = Wire(Match()->RoomState());
  server->Kill();
  holder.Run("ROLLBACK");
  EXPECT_EQ(KeptMoves(room), heldAt) << "neither the player's move nor the bot's reached the disk";
  RestartUntilTheSeatIsTakenBack(connections, shown.Count(), "the seat taken back, and the moves made again");
  const List<std::string> again = Wire(Match()->RoomState());
  for (int i = 0; i < shown.Count(); ++i) EXPECT_EQ(again[i], shown[i]) << "action " << i;
  // The game checks the moves it had shown one at a time, a round trip to the room apart, after the room lists them.
  driver->WaitUntil([&] { return Match()->broken || Match()->validatedActionIndex >= shown.Count(); },
                    "every move played checked against the room's");
  EXPECT_FALSE(Match()->broken) << "the game found the match it had shown";
  EXPECT_TRUE(Match()->shownTail.Empty());
  PlayMatch();
  driver->WaitUntil([] { return bool(Scenes::Find<PvPResult>()); }, "the result");
  ExpectNoNotYet("the result");
}

// Started again in the middle of the player's own turn, after a swap that keeps the turn, the game replays the match
// and the player goes on with the turn by touch: no turn passes to lift the cover that a new match screen starts with.
TEST_F(PvPRoad, AGameStartedAgainInThePlayersOwnTurnGoesOnWithThatTurnByTouch) {
  FirstStart();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("PvP");
  driver->WaitFor("PvPNewSeasonPopup/ok");
  Tap("PvPNewSeasonPopup/ok");
  driver->WaitFor("enter");
  Tap("enter");
  driver->WaitFor("PvPMatchedPopup/accept");
  Tap("PvPMatchedPopup/accept");
  const std::string me = Player()->objectId;
  const auto myTurnAtRest = [&me] {
    const Handle<PvPScene> match = Match();
    if (!match || match->over || !match->pvp || match->pvp->currentTurn != me) return false;
    const Handle<GameView> mine = match->mapGameViews.GetOr(me);
    return mine && mine->ccc && mine->ccc->myTurn && !mine->ccc->IsBlock() &&
           match->actionIndex == match->RoomState()->userActions.Count() && match->actionBuffer.Empty() &&
           !match->gv1->waitingForProcess && !match->gv2->waitingForProcess &&
           !mine->master->battleStatus->currentPopupBox;
  };
  // A few moves first, so that the match comes back through a replay, then the player's turn at rest.
  PlayMatch(3);
  ASSERT_FALSE(Match()->over);
  driver->WaitUntil(myTurnAtRest, "the player's turn");
  ASSERT_GT(Match()->RoomState()->userActions.Count(), 2);
  const int before = Match()->RoomState()->userActions.Count();
  driver->Drag("HandPlace0", "field0");
  driver->WaitUntil([&] { return Match()->RoomState()->userActions.Count() > before; }, "the room to take the swap");
  driver->WaitUntil(myTurnAtRest, "the turn kept after the swap");

  const int played = Match()->RoomState()->userActions.Count();
  KillGame();
  Launch();
  WaitForHub();
  driver->WaitUntil([] { return Match() && Match()->started && Match()->gv1 && Match()->gv2; }, "the match again");
  driver->WaitUntil([&] { return Match()->actionIndex >= played; }, "the moves so far, replayed");
  driver->WaitUntil(myTurnAtRest, "the player's turn again");
  EXPECT_FALSE(Match()->blocker->IsActiveInScene()) << "the board covered in the player's own turn";
  const int again = Match()->RoomState()->userActions.Count();
  PlayMatch(1);
  EXPECT_GT(Match()->RoomState()->userActions.Count(), again) << "a move made by touch";

  // A game that quits, rather than being ended, leaves its match as the match's own exit does: no seat is left.
  Quit();
  Launch();
  WaitForHub();
  driver->Wait(2);
  EXPECT_FALSE(Player()->PvPInfo) << "a seat kept for a game that quit";
  EXPECT_FALSE(Match()) << "the match taken up again";
}

TEST_F(PvPRoad, TheRankedPageShowsALongNameAndALargeRecord) {
  FirstStart();
  const int season = PvPPage::GetCurPvPSeason()->Season;
  SeedPlayer([season](Dict& profile) {
    profile.Set("Nickname", "Bartholomew Featherstonehaugh-Winterbottom#1234");
    Dict record = FoughtSeason(season);
    record.Set("Nickname", "Bartholomew Featherstonehaugh-Winterbottom#1234");
    profile.Set("LastPvPSeasonRecord", record);
    profile.Set("ComfortLevel", 3);  // a ranked match counts no comfort
  });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  LiveGameTest::Tap("PvP");
  driver->WaitFor("rankedTab");
  Tap("rankedTab");
  driver->WaitFor("enter");
  driver->Wait(0.5f);
  Shot("pvp-menu-large");
  const Handle<Label> comfort = Scenes::Find<PvPMenu>()->pvpPage->battleSettingSelector->comfortLevel;
  ASSERT_TRUE(comfort);
  EXPECT_FALSE(comfort->GetNode()->IsActiveInScene());
  EXPECT_FALSE(driver->IsVisible("PvPNewSeasonPopup")) << "the record is of this season";

  // The tiers open on the player's, in the middle of the list.
  Tap("tiers");
  driver->WaitFor("tierRow");
  driver->Wait(0.3f);
  {
    const auto tiers = Scenes::Find<PvPRankInfoPopup>();
    ASSERT_TRUE(tiers && tiers->shownTier);
    EXPECT_EQ(tiers->shownTier, Player()->LastPvPSeasonRecord->GetPvPTier());
    EXPECT_GT(tiers->shownTier->Order, 0);
  }
  Shot("pvp-tiers-own");
  driver->Back();
  driver->WaitFor("enter");

  // The top duellists, none yet but the player, whose own row waits under the list; a touch on it opens the profile.
  Tap("topRankers");
  driver->WaitFor("myRanker");
  driver->Expect("myRanker", "1890");
  driver->Expect("myRanker", "Bartholomew");
  Shot("pvp-top-rankers");
  Tap("myRanker");
  driver->WaitFor("UserProfilePopup");
  driver->Expect("UserProfilePopup", "Bartholomew");
  Shot("pvp-ranker-profile");
  driver->Back();
  driver->WaitUntil([this] { return !driver->IsVisible("UserProfilePopup"); }, "the profile closed");
  driver->Back();
  driver->WaitFor("enter");
  ExpectNoNotYet("the ranked page");
}

// A ban is chosen by touch and kept by the server. A ban is changed, never taken back: its hero, tapped again in the
// picker, stays chosen.
TEST_F(PvPRoad, ABanIsChosenByTouchStaysChosenWhenTappedAgainAndIsKeptByTheServer) {
  FirstStart();
  OpenDuels();
  driver->WaitFor("banSlot");
  Tap("banSlot");
  driver->WaitFor("SelectCardPopup/choose");
  const Handle<SelectCardPopup> picker = Scenes::Find<SelectCardPopup>();
  ASSERT_TRUE(picker);
  const auto shown = picker->allItems.Find([](const auto& row) { return row->IsActiveInScene(); });
  ASSERT_TRUE(shown);
  const std::string hero = "SelectCardPopup/" + shown->GetNode()->Name();
  const int banned = shown->data->MasterCardID;
  for (int tap = 0; tap < 2; ++tap) {
    Tap(hero);
    driver->Wait(0.2f);
    EXPECT_EQ(picker->selectedCV, shown) << "tap " << tap + 1;
  }
  Shot("pvp-ban-picker");
  Tap("SelectCardPopup/choose");
  driver->WaitUntil([&] { return !Player()->BannedCardList.Empty() && Player()->BannedCardList[0] == banned; },
                    "the ban kept");
  // The banned hero's card stands square in its slot, at every size.
  const Handle<UIListItemBanCard> slot = Scenes::Find<UIListItemBanCard>();
  driver->WaitUntil([&] { return slot->bannedCardRoot->IsActiveInScene(); }, "the banned card in its slot");
  for (const auto& [width, height] : {std::pair{768, 1024}, {540, 1260}, {540, 960}}) {
    Screen::SetSize(width, height);
    driver->Wait(0.1f);
    const Handle<Node> root = slot->GetNode();
    const Vec2 card = slot->bannedCard->Get<Widget>()->BoundsIn(root).Center();
    const Vec2 middle = slot->Get<Widget>()->BoundsIn(root).Center();
    EXPECT_NEAR(card.x, middle.x, 1) << width << "x" << height;
    EXPECT_NEAR(card.y, middle.y, 1) << width << "x" << height;
  }
  Shot("pvp-ban-kept");
  ExpectNoNotYet("the ban picker");
}

// A search for an opponent left running behind the hub's button: the map's token opens the duels on the search's own
// tab, and the hub's button goes, the search now shown on its page.
TEST_F(PvPRoad, ASearchLeftBehindTheHubsButtonIsTakenUpAgainFromTheMapsToken) {
  server.reset();
  pvpBotAfterMs = 120'000;  // nobody comes meanwhile
  StartServer();
  FirstStart();
  OpenDuels();
  driver->WaitFor("enter");
  Tap("enter");
  driver->WaitUntil([] { return LobbyConnection::Searching(); }, "the lobby");
  driver->WaitFor("cancelSearch");
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<PvPMenu>(); }, "the duels closed");
  const Handle<Node> button = MainMenu::Instance->pvpBtn;
  driver->WaitUntil([&] { return button->IsActive(); }, "the hub's button of the search");
  Shot("pvp-search-behind-button");
  // The hub's button of the search shows it in a box that the hub's back button puts away, the search going on.
  Tap("pvpBtn");
  driver->WaitFor("PvPMatchingPopup/cancelSearch");
  CloseByTheHubsBackButton("PvPMatchingPopup");
  EXPECT_TRUE(LobbyConnection::Searching()) << "put away, the search goes on";
  driver->WaitUntil([&] { return button->IsActive(); }, "the hub's button of the search again");
  const Handle<PvPToken> token = WorldMap::Instance->FindToken(GameModType::PvP).As<PvPToken>();
  ASSERT_TRUE(token && token->notiIcon);
  EXPECT_FALSE(token->notiIcon->IsActive()) << "touched once, the token is quiet about the arena";

  Tap("PvP");
  driver->WaitFor("cancelSearch");
  EXPECT_FALSE(button->IsActive()) << "the search shows on its page, not on the hub";
  EXPECT_EQ(Scenes::Find<PvPMenu>()->shownTab, PvPMenu::PVP_PAGE_INDEX);
  EXPECT_TRUE(LobbyConnection::Searching());
  Shot("pvp-search-taken-up");
  Tap("cancelSearch");
  driver->WaitUntil([] { return !LobbyConnection::Searching(); }, "the search given up");
  driver->WaitFor("enter");
  EXPECT_FALSE(button->IsActive());
  ExpectNoNotYet("the search's button");
}

// An offer the player lets run out is their refusal: the offer goes, the search ends and its wait shows on the button,
// with no word of a lost connection, and the server counts the refusal once.
TEST_F(PvPRoad, AnOfferLeftToRunOutEndsTheSearchAsARefusalWithoutALostConnection) {
  // A short offer: the game's count keeps to the room's clock however busy the machine.
  server.reset();
  pvpAcceptMs = 4000;
  StartServer();
  FirstStart();
  OpenDuels();
  driver->WaitFor("enter");
  Tap("enter");
  driver->WaitFor("PvPMatchedPopup/accept");
  // The offer goes in the frame its time runs out, as its cancel takes it.
  const Handle<PvPMatchedPopup> offer = Scenes::Find<PvPMatchedPopup>();
  driver->WaitUntil([&] { return !offer || !offer->acceptBtn->IsInteractable(); }, "the offer's last instant");
  EXPECT_TRUE(!offer || offer->sceneClosed) << "the offer stayed after its time";
  driver->WaitUntil([] { return !Scenes::Find<PvPMatchedPopup>(); }, "the offer to run out");
  driver->WaitUntil([] { return !LobbyConnection::Searching(); }, "the search to end");
  // As long as the room takes to call the booking off, and more, on the wall's clock that the room keeps.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until && !driver->IsVisible("PopupBox/ok")) driver->Wait(0.2f);
  EXPECT_FALSE(driver->IsVisible("PopupBox/ok")) << "a lost connection told";
  driver->WaitUntil([] { return Player()->PvPMatchIgnoreCnt == 1; }, "the refusal counted");
  Shot("pvp-offer-run-out");
  ExpectNoNotYet("the offer run out");
}

// The other player is a second game of its own, on the same server: it comes to the lobby, accepts the match, and
// gives it up once it is under way. It begins with a newcomer's start.
const std::string kSecondGame = kToTheMatch + kGiveUp;

TEST_F(PvPRoad, TwoGamesOnOneServerMeetInTheLobbyAndTheRoomJudgesTheOneWhoLeaves) {
  const auto other = SeekBesideASecondGame(kSecondGame);
  // The second game has a newcomer's start to make first.
  const Ref<BattleSeed> theirs = AcceptTheMatch(90);
  ASSERT_TRUE(theirs) << "matched";
  const std::string me = Player()->objectId;
  EXPECT_FALSE(theirs->userInfo->objectId.starts_with("Bot")) << "matched with the other game, not the bot";
  EXPECT_EQ(UserBase::GetNickname(theirs->userInfo->Nickname), "Ash");
  Shot("pvp-two-games");

  // The other game gives up: the room, not either game, says who won.
  ASSERT_TRUE(WaitInRealTime([] { return bool(Scenes::Find<PvPResult>()); }, 60)) << "the result";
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

// The other player is a second game that plays its side of the match to the end, and shows what its result screen
// holds.
const std::string kRankedGame = kToTheMatch + R"(play-duel
wait-for btnMenu
tree
)";

TEST_F(PvPRoad, TwoGamesOnOneServerPlayARankedMatchToItsEndAndBothHearTheRoomsVerdict) {
  const auto other = SeekBesideASecondGame(kRankedGame);
  const Ref<BattleSeed> theirs = AcceptTheMatch(120);
  ASSERT_TRUE(theirs) << "matched with the other game";
  const std::string me = Player()->objectId;
  EXPECT_EQ(UserBase::GetNickname(theirs->userInfo->Nickname), "Ash") << "the other game, not the bot";
  const std::string them = theirs->userInfo->objectId;

  PlayMatch();
  driver->WaitUntil([] { return bool(Scenes::Find<PvPResult>()); }, "the result");
  driver->WaitFor("btnMenu");
  Shot("pvp-ranked-two-games");
  const Ref<PvPResultInfo> verdict = Scenes::Find<PvPResult>()->resultInfo;
  ASSERT_TRUE(verdict);
  ASSERT_TRUE(verdict->Winner == me || verdict->Winner == them) << verdict->Winner;
  EXPECT_FALSE(verdict->AbnormalFinish) << "played to the end: " << verdict->Error;
  const bool won = verdict->Winner == me;
  EXPECT_EQ(Player()->LastPvPSeasonRecord->PvPPoint, won ? 20 : 0);
  driver->Wait(1.5f);
  driver->Expect("pvpPointLabel", won ? "20" : "0");  // the points counted up to the new ones

  // The other game reaches its result too, and the backend wrote the same verdict into both records.
  bool theirResult = false;
  for (std::optional<std::string> line; !theirResult && (line = other->ReadLine(120));)
    theirResult = Text::Contains(*line, "btnMenu");
  EXPECT_TRUE(theirResult) << "the other game's result screen";
  for (const auto& [nickname, winner] : {std::pair{kFirstPlayer, won}, {"Ash", !won}}) {
    SCOPED_TRACE(nickname);
    const Value record = StoredProfile(nickname).GetOr("LastPvPSeasonRecord");  // the running season's record
    ASSERT_TRUE(record.IsMap());
    const auto figure = [&](std::string_view key) {
      const Value value = record.Get(key);
      return value.IsNone() ? 0 : value.As<int>();
    };
    EXPECT_EQ(figure("Win"), winner ? 1 : 0);
    EXPECT_EQ(figure("Lose"), winner ? 0 : 1);
    EXPECT_EQ(figure("PvPPoint"), winner ? 20 : 0);
  }
  ExpectNoNotYet("the result");
}

}  // namespace
