#include "app/hub/main_menu.h"
#include "app/road/mode_road.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/world_map.h"
#include "base/json.h"
#include "base/paths.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "core/local_text.h"
#include "core/rooms/room_states.h"
#include "data/client/rankings/pvp_season.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/client/rooms/room_client.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/player/arena_deck.h"
#include "data/player/pvp_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "data/player/user_mail.h"
#include "dev/duel_by_touch.h"
#include "features/cards/mastery/mastery_menu.h"
#include "features/online/pvp/arena/pvp_arena_deck_maker.h"
#include "features/online/pvp/arena/pvp_arena_page.h"
#include "features/online/pvp/arena/pvp_arena_reward_popup.h"
#include "features/online/pvp/pvp_arena_result.h"
#include "features/online/pvp/pvp_menu.h"
#include "features/online/pvp/pvp_popups.h"
#include "features/online/pvp/pvp_result.h"
#include "features/online/pvp/pvp_scene.h"
#include "features/online/pvp/training/online_user_viewer.h"
#include "features/online/pvp/training/pvp_training_page.h"
#include "platform/device/child_process.h"
#include "platform/scene/clock.h"
#include "platform/scene/scene.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
#include "server/store/database.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

Handle<PvPScene> Match() { return Scenes::Find<PvPScene>(); }

// A second game's way from the hub to the duels' menu, past the new season's greeting.
constexpr const char* kToTheDuels = R"(tap mapBtn
wait 2
tap PvP
wait-for PvPNewSeasonPopup/ok
tap PvPNewSeasonPopup/ok
)";

// A second game's way on from there into the ranked lobby, and into the match it is offered.
const std::string kToTheMatch = std::string(kToTheDuels) + R"(wait-for enter
tap enter
wait-for PvPMatchedPopup/accept
tap PvPMatchedPopup/accept
)";

// A second game's give-up of a match under way.
constexpr const char* kGiveUp = R"(wait-for otherBoard
wait 3
back
wait-for YesNoPopupBox/yes
tap YesNoPopupBox/yes
wait 5
)";

// Where the cards that a board has not dealt yet wait, across: they stand where the board made them.
List<float> WaitingCardsX(const GameView& view) {
  List<float> xs;
  for (const auto& [id, card] : view.cardMap) {
    const Handle<Node> node = card ? card->GetNode() : nullptr;
    if (node && node->Parent() == view.uiRoot && node->LocalPosition().y == -500) xs.Add(node->LocalPosition().x);
  }
  return xs;
}

// The deck maker has faded in and its groups may be chosen.
bool Ready(const PvPArenaDeckMaker& maker) {
  return maker.uiAlphaRoot->GetAlpha() >= 1 && !maker.groups.Empty() && maker.groups[0]->selectable;
}

// The server's clock stands on the Wednesday of a season's week, so that duels may be sought whatever the day.
class PvPRoad : public ModeRoad {
 protected:
  PvPRoad() {
    serverClock = "2026-12-30T12:00:00Z";
    StartServer();
  }

  // Plays the player's side by touch until the room has decided the match, or for `moves` moves.
  void PlayMatch(int moves = 400) {
    const bool over = PlayDuelByTouch(*driver, moves, [this](int move) {
      if (move == 0) Shot("pvp-match");
      ExpectNoNotYet("the match");
    });
    ExpectNoNotYet("the match");
    if (moves >= 400 && !over) FAIL() << "the match did not end in " << moves << " moves";
  }

  // Through the server's store, a hero that the starters lack, and a second deck: the first with that hero in its
  // place. Answers the hero's master id.
  int SeedSecondDeck() {
    const std::string player = Player()->objectId;
    int hero = 0;
    int slot = DECK_SLOT_COUNT;
    for (const Ref<MasterCard>& row : MasterTable::Instance().MasterCard) {
      if (!row || Player()->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == row->ID; }))
        continue;
      const Ref<CardInfo> card = CardInfo::CreateMockCardInfo(-1, row->ID, 1, 0);
      if (card->tier() >= MYTH_TIER || card->IsWildCard()) continue;
      for (slot = 0; slot < DECK_SLOT_COUNT && card->CheckInvalidCardIndex(slot);) ++slot;
      if (slot == DECK_SLOT_COUNT) continue;
      hero = row->ID;
      break;
    }
    if (hero == 0) return 0;
    int next = 0;
    for (const Ref<CardInfo>& card : Player()->allCards) next = std::max(next, card->ID + 1);
    Quit();
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const Dict card{{"objectId", "seededSparrer"}, {"ID", next}, {"MasterCardID", hero}, {"Level", 1}};
    store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", player, ToText(next), ToJson(Value(card)));
    SeedPlayer([&](Dict& profile) {
      const Value deck = ParseJson(ToJson(profile["BattleSetting"][0]));
      deck.AsMap()["CardList"].AsList()[slot] = Value(next);
      profile["BattleSetting"].AsList().Add(deck);
    });
    return hero;
  }

  // Once the lobby offers a match, within that many seconds of the wall clock, takes it: the seed of the other side
  // once the match is under way, or none.
  Ref<BattleSeed> AcceptTheMatch(int seconds) {
    if (!WaitInRealTime([this] { return driver->IsVisible("PvPMatchedPopup/accept"); }, seconds)) return nullptr;
    Tap("PvPMatchedPopup/accept");
    driver->WaitUntil([] { return Match() && Match()->started && Match()->seeds.Count() == 2; }, "the match");
    const std::string me = Player()->objectId;
    return Match()->seeds.Find([&](const Ref<BattleSeed>& seed) { return seed->userInfo->objectId != me; });
  }

  // Opens the duels' menu from the map, past the new season's greeting.
  void OpenDuels(bool newSeason = true) {
    Tap("mapBtn");
    driver->Wait(2);
    Tap("PvP");
    if (newSeason) {
      driver->WaitFor("PvPNewSeasonPopup/ok");
      Tap("PvPNewSeasonPopup/ok");
    }
  }

  // The same, on the arena's tab.
  void OpenPvPMenu(bool newSeason = true) {
    OpenDuels(newSeason);
    Tap("arenaTab");
    driver->WaitFor("arenaRun");
  }

  // A newcomer's way into the ranked lobby, with a second game on the same server that plays `script` as "Ash". The
  // server holds its bot back long enough that neither game is given it while the other is on the way.
  std::unique_ptr<ChildProcess> SeekBesideASecondGame(const std::string& script) {
    server.reset();
    pvpBotAfterMs = 120'000;
    StartServer();
    auto other = StartSecondGame("Ash", script);
    FirstStart();
    OpenDuels();
    driver->WaitFor("enter");
    EXPECT_TRUE(PvPPage::GetCurPvPSeason()->IsDuaringSeason()) << "the server's clock stands in a season";
    Tap("enter");
    driver->WaitUntil([] { return LobbyConnection::Searching(); }, "the lobby");
    return other;
  }

  // Takes the first group of each pick that the deck maker offers, until it closes or `picks` are made.
  void DraftByTouch(int picks) {
    for (int pick = 0; pick < picks; ++pick) {
      driver->WaitUntil(
          [] {
            const auto maker = Scenes::Find<PvPArenaDeckMaker>();
            return !maker || (Ready(*maker) && !maker->selectAnimPlaying);
          },
          "the pick's groups");
      if (!Scenes::Find<PvPArenaDeckMaker>()) return;
      const int before = ArenaDeck::Filled(*Player()->PvPArenaDeckInfo);
      Tap("group0/candidate");
      Tap("pick");
      driver->WaitUntil(
          [before] {
            const auto maker = Scenes::Find<PvPArenaDeckMaker>();
            return ArenaDeck::Filled(*Player()->PvPArenaDeckInfo) == before + 3 &&
                   (!maker || !maker->selectAnimPlaying);
          },
          "the pick taken");
    }
  }
};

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
  // The cards each board has yet to deal wait off its own outer edge: the first board's on the left, the second's
  // mirrored to the right.
  driver->WaitUntil([] { return Match()->mapGameViews.Count() == 2; }, "the boards dressed");
  {
    const List<float> first = WaitingCardsX(*Match()->gv1);
    const List<float> second = WaitingCardsX(*Match()->gv2);
    ASSERT_FALSE(first.Empty() || second.Empty()) << "cards wait in both decks";
    EXPECT_TRUE(first.All([](float x) { return x < 0; }));
    EXPECT_TRUE(second.All([&](float x) { return x == -first[0]; }));
  }
  PlayMatch(3);
  // A connection lost and taken back, twice: the game still sends one heartbeat each half second, not one for each
  // time it joined.
  for (int lost = 0; lost < 2; ++lost) {
    const Ref<JoinedRoom> seat = Match()->room;
    seat->Leave(false);
    driver->WaitUntil([&] { return Match()->room != seat && !Match()->reconnecting && Match()->room->IsConnected(); },
                      "the seat taken back");
  }
  const int beats = Match()->heartBeats;
  driver->Wait(3);
  EXPECT_NEAR(Match()->heartBeats - beats, 6, 1) << "heartbeats in three seconds";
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
                                            {"Nickname", "Bartholomew Featherstonehaugh-Winterbottom#1234"},
                                            {"Owner", Player()->objectId}});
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

// A player who fought in the last season meets the new one: the last season's tier steps aside, and the tier the
// server begins the new record in takes the middle. The map's token stops calling the season new.
TEST_F(PvPRoad, APlayerOfTheLastSeasonSeesTheOldTierGiveWayToTheNewOne) {
  FirstStart();
  const int season = PvPPage::GetCurPvPSeason()->Season;
  ASSERT_GT(season, 0);
  SeedPlayer([season](Dict& profile) {
    profile.Set("LastPvPSeasonRecord", Dict{{"Season", season - 1},
                                            {"PvPPoint", 1890},
                                            {"Win", 4321},
                                            {"Lose", 1234},
                                            {"RewardTaken", true},
                                            {"Owner", Player()->objectId}});
  });
  Launch();
  WaitForHub();
  const Ref<MasterPvPRankTier> oldTier = Player()->LastPvPSeasonRecord->GetPvPTier();
  ASSERT_TRUE(oldTier);
  Tap("mapBtn");
  driver->Wait(2);
  const Handle<PvPToken> token = WorldMap::Instance->FindToken(GameModType::PvP).As<PvPToken>();
  ASSERT_TRUE(token && token->newSeasonNoti);
  EXPECT_TRUE(token->newSeasonNoti->IsActive()) << "the token tells of the new season";
  ASSERT_TRUE(token->notiIcon);
  EXPECT_TRUE(token->notiIcon->IsActive()) << "and of the arena's free start";
  Tap("PvP");

  Handle<PvPNewSeasonPopup> popup;
  driver->WaitUntil(
      [&popup] {
        popup = Scenes::Find<PvPNewSeasonPopup>();
        return popup && popup->newRankItem->GetNode()->IsActive();
      },
      "the new tier beside the old");
  EXPECT_TRUE(popup->arraow->IsActive());
  EXPECT_FALSE(popup->CanClose()) << "the back key waits for the end";
  EXPECT_EQ(popup->oldRankItem->mprt, oldTier);
  EXPECT_LT(popup->oldRankItem->GetNode()->LocalPosition().x, 0) << "stepped aside";
  EXPECT_GT(popup->newRankItem->GetNode()->LocalPosition().x, 0);
  Shot("pvp-new-season-beside");

  driver->WaitFor("PvPNewSeasonPopup/ok");
  EXPECT_TRUE(popup->CanClose());
  const Ref<PvPRankRecord> now = Player()->LastPvPSeasonRecord;
  EXPECT_EQ(now->Season, season) << "the server began the new season's record";
  EXPECT_EQ(now->PvPPoint, 0);
  EXPECT_EQ(popup->newRankItem->mprt, now->GetPvPTier());
  EXPECT_NE(popup->newRankItem->mprt, oldTier);
  EXPECT_EQ(popup->newRankItem->GetNode()->LocalPosition().x, 0) << "the new tier in the middle";
  EXPECT_GT(popup->newRankItem->GetNode()->LocalScale().x, 1);
  const auto faded = Fadable::Of(popup->oldRankItem->GetNode());
  ASSERT_FALSE(faded.Empty());
  EXPECT_EQ(faded[0].As<Fadable>()->GetAlpha(), 0) << "the old tier faded";
  EXPECT_TRUE(popup->newRankBG->IsActive());
  EXPECT_FALSE(token->newSeasonNoti->IsActive());
  EXPECT_FALSE(token->notiIcon->IsActive()) << "touched once, the token is quiet about the arena";
  Shot("pvp-new-season-from-last");
  Tap("PvPNewSeasonPopup/ok");
  driver->WaitFor("enter");
  EXPECT_FALSE(driver->IsVisible("PvPNewSeasonPopup"));
  ExpectNoNotYet("the new season");
}

// A player who fought in the last season and stayed away through its waiting week meets the new one: its greeting
// begins the new record, and the last season's rewards, never claimed, wait in the mail; taken there, they are paid.
TEST_F(PvPRoad, ALastSeasonLeftUnclaimedThroughItsWaitingWeekIsPaidThroughTheMail) {
  FirstStart();
  const int season = PvPPage::GetCurPvPSeason()->Season;
  ASSERT_GT(season, 0);
  SeedPlayer([season](Dict& profile) {
    profile.Set("LastPvPSeasonRecord", Dict{{"Season", season - 1},
                                            {"PvPPoint", 1890},
                                            {"Win", 4321},
                                            {"Lose", 1234},
                                            {"InhibitorDestroyCount", 98765},
                                            {"Owner", Player()->objectId}});
  });
  Launch();
  WaitForHub();
  const Ref<MasterPvPRankTier> tier = Player()->LastPvPSeasonRecord->GetPvPTier();
  ASSERT_TRUE(tier && !tier->Rewards.Empty());
  const int tierGold = tier->Rewards.Sum(
      [](const Ref<GeneralReward>& reward) { return reward->RewardType == "Gold" ? reward->RewardValue : 0; });
  const int gold = Player()->Gold;
  OpenDuels();
  driver->WaitFor("enter");
  EXPECT_EQ(Player()->LastPvPSeasonRecord->Season, season);
  EXPECT_EQ(Player()->Gold, gold) << "nothing is paid behind the player's back";
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<PvPMenu>(); }, "the duels closed");
  driver->Wait(1);

  Tap("mail");
  driver->WaitFor("mailRow/claim");
  const auto seasonMail = [] {
    return Player()->mails.Find([](const Ref<UserMail>& mail) { return mail->Type == "PvPSeasonReward"; });
  };
  ASSERT_TRUE(seasonMail()) << "the last season's rewards in the mail";
  Shot("pvp-season-mailed");
  for (int mail = 0; mail < 3 && !seasonMail()->Claimed && driver->IsVisible("mailRow/claim"); ++mail) {
    Tap("mailRow/claim");
    driver->Wait(2);
    driver->Back();
    driver->Wait(1);
  }
  driver->WaitUntil([&] { return seasonMail() && seasonMail()->Claimed; }, "the season's rewards claimed");
  EXPECT_GE(Player()->Gold, gold + tierGold) << "the tier's gold, and the inhibitors' on top";
  ExpectNoNotYet("the last season's mail");
}

// The week after a season's play: a player who fought in it opens the duels, which turn to the ranked tab, where the
// season's result pays its tier and the inhibitors broken, once, and shows the final tier counted up from the lowest.
TEST_F(PvPRoad, ASettledSeasonPaysItsTierOnceAndShowsTheFinalTier) {
  server.reset();
  serverClock = "2027-01-06T12:00:00Z";  // the Wednesday of the waiting week
  StartServer();
  FirstStart();
  const Ref<PvPSeasonInfo> season = PvPPage::GetCurPvPSeason();
  ASSERT_EQ(PvPPage::GetSeasonState(*season), PvPSeasonState::WaitNextSeason);
  SeedPlayer([&season](Dict& profile) {
    profile.Set("LastPvPSeasonRecord", Dict{{"Season", season->Season},
                                            {"PvPPoint", 1890},
                                            {"Win", 4321},
                                            {"Lose", 1234},
                                            {"InhibitorDestroyCount", 98765},
                                            {"Owner", Player()->objectId}});
  });
  Launch();
  WaitForHub();
  const Ref<MasterPvPRankTier> tier = Player()->LastPvPSeasonRecord->GetPvPTier();
  ASSERT_TRUE(tier && !tier->Rewards.Empty());
  const int gold = Player()->Gold;
  Tap("mapBtn");
  driver->Wait(2);
  Tap("PvP");

  Handle<PvPSeasonResultPopup> popup;
  driver->WaitUntil([&popup] { return bool(popup = Scenes::Find<PvPSeasonResultPopup>()); }, "the season's result");
  EXPECT_FALSE(popup->CanClose()) << "the back key waits for the end";
  // The tier's rewards, then those of the inhibitors broken, each in a reward box of its own.
  for (int box = 0; box < 2; ++box) {
    driver->WaitFor("RewardPopup/button");
    if (box == 0) {
      EXPECT_EQ(popup->seasonResultItem->mprt, tier) << "the final tier stands";
      EXPECT_TRUE(popup->seasonResultItem->mainIconBig->IsActive());
      Shot("pvp-season-result");
    }
    Tap("RewardPopup/button");
    driver->WaitUntil([this] { return !driver->IsVisible("RewardPopup/button"); }, "the box closed");
  }
  driver->WaitFor("PvPSeasonResultPopup/ok");
  EXPECT_TRUE(Player()->LastPvPSeasonRecord->RewardTaken);
  const int paid = tier->Rewards.Sum(
      [](const Ref<GeneralReward>& reward) { return reward->RewardType == "Gold" ? reward->RewardValue : 0; });
  EXPECT_GE(Player()->Gold, gold + paid) << "the tier's gold, and the inhibitors' on top";
  Shot("pvp-season-result-end");
  Tap("PvPSeasonResultPopup/ok");
  driver->WaitFor("rankedTab");
  EXPECT_FALSE(driver->IsVisible("PvPSeasonResultPopup"));
  driver->WaitFor("waitNextSeasonTimer");
  ExpectNoNotYet("the season's result");
}

// The sparring tab: the house partner in the public channel takes the challenge, and the friendly match is played
// to its end; it changes no record.
TEST_F(PvPRoad, ASparringPartnerTakesTheChallengeAndTheFriendlyMatchIsPlayedToItsEnd) {
  FirstStart();
  const int hero = SeedSecondDeck();
  ASSERT_NE(hero, 0) << "a hero that fits a place of the deck";
  Launch();
  WaitForHub();
  OpenDuels();
  driver->WaitFor("trainingTab");
  Tap("trainingTab");
  driver->WaitFor("user-Bot-Bramble/challenge");
  driver->WaitFor("me");
  // The deck is picked once the lobby is joined: the match plays that one.
  Tap("arrowNext");
  driver->WaitUntil(
      [] {
        const auto page = Scenes::Find<PvPTrainingPage>();
        return page && page->battleSettingSelector->GetSelectedIndex() == 1;
      },
      "the second deck");
  driver->Wait(0.5f);
  Shot("pvp-training");
  const int points = Player()->LastPvPSeasonRecord ? Player()->LastPvPSeasonRecord->PvPPoint : 0;
  Tap("user-Bot-Bramble/challenge");
  driver->WaitFor("challenging");
  Shot("pvp-training-challenging");
  Handle<GameView> mine;
  driver->WaitUntil(
      [&mine] {
        mine = Match() ? Match()->mapGameViews.GetOr(Player()->objectId) : nullptr;
        return mine && mine->master;
      },
      "the player's board");
  EXPECT_TRUE(mine->master->User()->cardinfos.Any([hero](const auto& card) { return card->MasterCardID == hero; }))
      << "the player's board holds the hero of the deck picked in the lobby";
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

// Two games in the sparring lobby: the second challenges the first by its row, the first takes the challenge, and
// the second gives the friendly match up once it is under way.
const std::string kSparringGame = std::string(kToTheDuels) + R"(wait-for trainingTab
tap trainingTab
wait-for user-{0}/challenge
tap user-{0}/challenge
)" + kGiveUp;

TEST_F(PvPRoad, TwoGamesOnOneServerChallengeEachOtherInTheSparringLobby) {
  FirstStart();
  OpenDuels();
  driver->WaitFor("trainingTab");
  Tap("trainingTab");
  driver->WaitFor("user-Bot-Bramble/challenge");
  const std::string me = Player()->objectId;

  // The longest name a player may take, to see that the lobby's rows and panels hold it.
  const auto other = StartSecondGame("Wenceslauswynn", Format(kSparringGame, me));
  // The second game has a newcomer's start to make first.
  ASSERT_TRUE(WaitInRealTime([this] { return driver->IsVisible("challenged/accept"); }, 120))
      << "challenged by the other game";
  Shot("pvp-training-challenged");
  const auto page = Scenes::Find<PvPTrainingPage>();
  ASSERT_TRUE(page && page->challengedUser->data);
  const std::string theirs = page->challengedUser->data->id;
  EXPECT_FALSE(theirs.starts_with("Bot")) << "the other game, not a house partner";
  Tap("challenged/accept");
  driver->WaitUntil([] { return Match() && Match()->started && Match()->seeds.Count() == 2; }, "the match");
  EXPECT_TRUE(Match()->seeds.Any([&](const Ref<BattleSeed>& seed) { return seed->userInfo->objectId == theirs; }));

  // The other game gives up: the room says who won, and the first game is back in the lobby.
  EXPECT_TRUE(WaitInRealTime([] { return !Match(); }, 60)) << "the match ended";
  driver->WaitFor("user-Bot-Bramble/challenge");
  ExpectNoNotYet("the sparring lobby");
}

// The arena's draft by touch: a free start, nine picks of three (one after new groups), the whole deck shown; after a
// loss that the server's seeding gives, three heroes traded and refilled in one pick.
TEST_F(PvPRoad, AnArenaRunIsStartedFreeDraftedByTouchAndRefilledAfterALoss) {
  FirstStart();
  OpenPvPMenu();
  driver->WaitFor("arenaStartFree");
  Shot("arena-idle");
  Tap("arenaStartFree");
  driver->WaitUntil([] { return bool(Scenes::Find<PvPArenaDeckMaker>()); }, "the deck maker");
  ASSERT_TRUE(Player()->PvPArenaDeckInfo);
  EXPECT_EQ(PvPArenaPage::GetFreeStartCount(*Player()), 0) << "the week's free start is spent";
  driver->WaitUntil([] { return Ready(*Scenes::Find<PvPArenaDeckMaker>()); }, "the first groups");
  Shot("arena-draft-first");
  driver->Expect("refreshCandidateCnt", "2/2");
  const Handle<PvPMenu> menu = Scenes::Find<PvPMenu>();
  EXPECT_FALSE(menu->pageRoot->IsActive() || menu->tabButtonRoot->IsActive()) << "the draft takes the menu's place";

  // New groups for the first pick: the server deals them and counts the refresh.
  const List<List<int>> dealt = Player()->PvPArenaDeckInfo->CurrentCandidate;
  Tap("refresh");
  driver->WaitUntil([] { return Player()->PvPArenaDeckInfo->RemainRefresh == 2; }, "new groups");
  EXPECT_NE(Player()->PvPArenaDeckInfo->CurrentCandidate, dealt);
  driver->Expect("refreshCandidateCnt", "1/2");

  DraftByTouch(4);
  driver->Wait(1);
  Shot("arena-draft-middle");
  Tap("stack");
  driver->WaitFor("draftDeckClose");
  driver->Wait(1);
  Shot("arena-draft-deck");
  Tap("draftDeckClose");
  DraftByTouch(9);
  driver->WaitUntil([] { return !Scenes::Find<PvPArenaDeckMaker>(); }, "the deck maker closed on a whole deck");
  EXPECT_TRUE(menu->pageRoot->IsActive() && menu->tabButtonRoot->IsActive()) << "the menu back in its place";
  const Ref<PvPArenaDeckInfo> run = Player()->PvPArenaDeckInfo;
  ASSERT_EQ(run->Deck.Count(), ArenaDeck::kDeckSize);
  EXPECT_EQ(run->Deck.Distinct().Count(), ArenaDeck::kDeckSize) << "no hero twice";
  driver->WaitFor("arenaMatch");
  Shot("arena-ready");
  Tap("arenaDeck");
  driver->WaitFor("arenaDeckClose");
  driver->Wait(1);
  Shot("arena-deck");
  EXPECT_FALSE(driver->IsVisible("arenaDiscard")) << "no loss, no trade";
  Tap("arenaDeckClose");

  // A loss, as a match would have left it: three heroes may be traded, once.
  SeedPlayer([](Dict& profile) {
    Dict seeded = profile["PvPArenaDeckInfo"].AsMap();
    seeded.Set("Lose", 1);
    profile.Set("PvPArenaDeckInfo", seeded);
  });
  Quit();
  Launch();
  WaitForHub();
  OpenPvPMenu(false);
  driver->WaitFor("arenaMatch");
  EXPECT_TRUE(Scenes::Find<PvPArenaPage>()->cardBtnNoti->IsActive());
  Tap("arenaDeck");
  Tap("arenaDiscard");
  const Handle<PvPArenaPage> page = Scenes::Find<PvPArenaPage>();
  // Chosen for a trade, the cards give under a finger and rock on their faces; called off, they lie still.
  const auto tilted = [](const Handle<Tweener>& wobble) {
    const float degrees = std::fmod(std::abs(wobble->GetNode()->LocalEuler().z), 360.f);
    return degrees > 0.1f && degrees < 359.9f;
  };
  const auto pressable = [&page] {
    return page->cardButtonScales.Count([](const Handle<Button>& press) { return press->IsEnabled(); });
  };
  ASSERT_EQ(page->cardTweeners.Count(), ArenaDeck::kDeckSize);
  driver->Wait(0.3f);
  EXPECT_TRUE(page->cardTweeners.Any(tilted));
  EXPECT_EQ(pressable(), ArenaDeck::kDeckSize);
  Tap("arenaDiscardCancel");
  EXPECT_FALSE(page->cardTweeners.Any(tilted));
  EXPECT_EQ(pressable(), 0);
  driver->Wait(0.3f);
  EXPECT_FALSE(page->cardTweeners.Any(tilted)) << "still";
  Tap("arenaDiscard");
  for (const int slot : {4, 13, 22, 8}) Tap(Format("arenaSlot{0}/arenaCard", slot));
  EXPECT_EQ(page->discardCardSelectList, (List<int>{4, 13, 22})) << "a fourth is refused";
  driver->Wait(0.5f);
  Shot("arena-discard");
  Tap("arenaDiscardConfirm");
  driver->WaitUntil([] { return bool(Scenes::Find<PvPArenaDeckMaker>()); }, "the refill");
  EXPECT_EQ(ArenaDeck::CoveredSlots(*Player()->PvPArenaDeckInfo), (List<int>{4, 13, 22}));
  driver->WaitUntil([] { return Ready(*Scenes::Find<PvPArenaDeckMaker>()); }, "the refill's groups");
  EXPECT_FALSE(driver->IsVisible("dotList")) << "a refill has no progress";
  Shot("arena-refill");
  DraftByTouch(1);
  driver->WaitUntil([] { return !Scenes::Find<PvPArenaDeckMaker>(); }, "the deck whole again");
  EXPECT_FALSE(ArenaDeck::Refilling(*Player()->PvPArenaDeckInfo));
  EXPECT_EQ(Player()->PvPArenaDeckInfo->DiscardCount, 1);
  driver->WaitFor("arenaMatch");
  EXPECT_FALSE(Scenes::Find<PvPArenaPage>()->cardBtnNoti->IsActive());
  ExpectNoNotYet("the arena's draft");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// A run drafted by touch, then one duel from its end as play would have left it: the match button warns once of
// unspent mastery and once of a trade not made, then the duel against the server's bot is played to the room's
// verdict. The result shows the run's counts and its way back to the map; the run is over, either way, and its reward
// is claimed, boxes and all.
TEST_F(PvPRoad, AnArenaDuelIsPlayedAgainstTheBotAndTheFinishedRunsRewardIsClaimed) {
  // The bot is offered after a second's wait alone, not the eight a player is given to be found by another.
  server.reset();
  pvpBotAfterMs = 1'000;
  StartServer();
  FirstStart();
  OpenPvPMenu();
  Tap("arenaStartFree");
  driver->WaitUntil([] { return bool(Scenes::Find<PvPArenaDeckMaker>()); }, "the deck maker");
  DraftByTouch(ArenaDeck::kDeckSize / 3);
  driver->WaitUntil([] { return !Scenes::Find<PvPArenaDeckMaker>(); }, "the deck whole");
  const List<int> drafted = Player()->PvPArenaDeckInfo->Deck;
  const auto tuning = MasterTable::Const();
  SeedPlayer([&](Dict& profile) {
    profile.Set("Nickname", "Bartholomew Featherstonehaugh-Winterbottom#1234");
    profile.Set("PvPArenaTicket", 12345);
    Dict run = profile["PvPArenaDeckInfo"].AsMap();
    run.Set("Win", tuning->PvPArenaMaxWin - 1);
    run.Set("Lose", tuning->PvPArenaMaxLose - 1);
    profile.Set("PvPArenaDeckInfo", run);
  });
  Quit();
  Launch();
  WaitForHub();
  OpenPvPMenu(false);
  driver->WaitFor("arenaMatch");
  driver->Expect("ticketCount", "12345");
  driver->Expect("wins", ToText(tuning->PvPArenaMaxWin - 1));
  Shot("arena-ready-large");
  // The run's mastery, with the points of the arena's level to spend, over the page.
  Tap("arenaMastery");
  driver->WaitUntil([] { return bool(Scenes::Find<MasteryMenu>()); }, "the mastery editor");
  driver->Wait(1);
  Shot("arena-mastery");
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<MasteryMenu>(); }, "the mastery editor closed");
  Tap("arenaMatch");
  driver->WaitFor("\"" + ClientUtil::GetLocalStr("TOAST_REMAIN_MASTERY_PT") + "\"");
  EXPECT_FALSE(LobbyConnection::Searching());
  Tap("arenaMatch");
  driver->WaitFor("\"" + ClientUtil::GetLocalStr("TOAST_REMAIN_DISCARD_CARD") + "\"");
  EXPECT_FALSE(LobbyConnection::Searching());
  Tap("arenaMatch");
  driver->WaitUntil([] { return LobbyConnection::Searching(); }, "the arena's lobby");
  driver->WaitFor("arenaCancelSearch");
  Shot("arena-searching");
  driver->WaitFor("PvPMatchedPopup/accept");
  Tap("PvPMatchedPopup/accept");
  driver->WaitUntil([] { return Match() && Match()->seeds.Count() == 2; }, "the match screen");
  const Ref<BattleSeed> mine =
      Match()->seeds.Find([](const Ref<BattleSeed>& seed) { return seed->userInfo->objectId == Player()->objectId; });
  ASSERT_TRUE(mine);
  List<int> heroes = mine->userInfo->allCards.Select([](const Ref<CardInfo>& card) { return card->MasterCardID; });
  heroes.Sort();
  List<int> expected = drafted;
  expected.Sort();
  EXPECT_EQ(heroes, expected) << "the drafted deck is played";
  PlayMatch();
  driver->WaitUntil([] { return bool(Scenes::Find<PvPArenaResult>()); }, "the arena's result");
  driver->WaitUntil([] { return Scenes::Find<PvPArenaResult>()->btns->IsActive(); }, "the result's buttons");
  const Handle<PvPArenaResult> result = Scenes::Find<PvPArenaResult>();
  const bool won = result->isWin;
  EXPECT_EQ(result->wins->GetText(), ToText(tuning->PvPArenaMaxWin - (won ? 0 : 1)));
  EXPECT_EQ(result->losePoints.Count([](const Handle<Node>& point) { return point->IsActive(); }),
            tuning->PvPArenaMaxLose - (won ? 1 : 0));
  Shot("arena-result");
  // The room falls silent after its verdict and then goes: with the match decided, the result is not taken away by a
  // try to take the seat back.
  Match()->lastHB -= 60;
  driver->Wait(2);
  EXPECT_FALSE(Match()->reconnecting);
  ASSERT_TRUE(Scenes::Find<PvPArenaResult>()) << "the result stays until the player leaves it";
  Tap("btnMenu");
  driver->WaitUntil([] { return !Match(); }, "the way back to the map");
  driver->WaitUntil(
      [&] {
        const Ref<PvPArenaDeckInfo>& run = Player()->PvPArenaDeckInfo;
        return run && run->Win + run->Lose == tuning->PvPArenaMaxWin + tuning->PvPArenaMaxLose - 1;
      },
      "the duel counted");
  OpenPvPMenu(false);
  driver->WaitUntil([this] { return driver->IsVisible("arenaClaimWin") || driver->IsVisible("arenaClaimLose"); },
                    "the finished run");
  const Ref<PvPArenaDeckInfo> run = Player()->PvPArenaDeckInfo;
  ASSERT_TRUE(run);
  EXPECT_EQ(run->Deck, drafted) << "the duel was the drafted deck's";
  EXPECT_EQ(run->Win, tuning->PvPArenaMaxWin - (won ? 0 : 1));
  EXPECT_EQ(run->Lose, tuning->PvPArenaMaxLose - (won ? 1 : 0));
  EXPECT_EQ(driver->IsVisible("arenaClaimWin"), won);
  EXPECT_EQ(driver->IsVisible("arenaClaimLose"), !won);
  Shot("arena-finished");

  Tap(won ? "arenaClaimWin" : "arenaClaimLose");
  driver->WaitUntil([] { return bool(Scenes::Find<PvPArenaRewardPopup>()); }, "the rewards");
  driver->WaitUntil([] { return Scenes::Find<PvPArenaRewardPopup>()->btnRoot->IsActive(); }, "every reward dealt");
  EXPECT_FALSE(Player()->PvPArenaDeckInfo) << "the claim ends the run";
  Shot("arena-rewards");
  const Handle<PvPArenaRewardPopup> rewards = Scenes::Find<PvPArenaRewardPopup>();
  if (rewards->HasUnopened()) {
    Tap("openAll");
    driver->Wait(1);
  }
  Shot("arena-rewards-open");
  Tap("close");
  // The week's free start went to this run: the next is for a ticket.
  driver->WaitFor("arenaStart");
  driver->Expect("price", "1");
  ExpectNoNotYet("the arena's duel");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// The other player drafts a run of its own in a second game on the same server, meets the first in the arena's lobby,
// and gives the duel up once it is under way: both runs are the server's, and the room's verdict counts in each.
const std::string kArenaGame = std::string(kToTheDuels) + R"(wait-for arenaTab
tap arenaTab
wait-for arenaStartFree
tap arenaStartFree
{0}wait-for arenaMatch
wait 1
tap arenaMatch
wait 2
tap arenaMatch
wait-for PvPMatchedPopup/accept
tap PvPMatchedPopup/accept
)" + kGiveUp;

// One pick of the deck maker: the first group, once its heroes have come and may be chosen.
constexpr const char* kArenaPick = R"(wait-for group0/candidate
wait 1.5
tap group0/candidate
tap pick
wait 3
)";

TEST_F(PvPRoad, TwoGamesOnOneServerDraftTheirRunsAndMeetInTheArena) {
  // Long enough that neither is given the bot while the other drafts.
  server.reset();
  pvpBotAfterMs = 120'000;
  StartServer();
  std::string picks;
  for (int pick = 0; pick < ArenaDeck::kDeckSize / 3; ++pick) picks += kArenaPick;
  const auto other = StartSecondGame("Ash", Format(kArenaGame, picks));

  FirstStart();
  OpenPvPMenu();
  driver->WaitFor("arenaStartFree");
  Tap("arenaStartFree");
  driver->WaitUntil([] { return bool(Scenes::Find<PvPArenaDeckMaker>()); }, "the deck maker");
  DraftByTouch(ArenaDeck::kDeckSize / 3);
  driver->WaitUntil([] { return !Scenes::Find<PvPArenaDeckMaker>(); }, "the deck whole");
  const List<int> mine = Player()->PvPArenaDeckInfo->Deck;
  driver->WaitFor("arenaMatch");
  Tap("arenaMatch");  // once for the mastery left unspent
  driver->WaitFor("\"" + ClientUtil::GetLocalStr("TOAST_REMAIN_MASTERY_PT") + "\"");
  Tap("arenaMatch");
  driver->WaitUntil([] { return LobbyConnection::Searching(); }, "the arena's lobby");
  const Ref<BattleSeed> theirs = AcceptTheMatch(120);
  ASSERT_TRUE(theirs) << "met in the arena";
  EXPECT_EQ(UserBase::GetNickname(theirs->userInfo->Nickname), "Ash") << "the other game, not the bot";
  driver->WaitFor("otherBoard");
  driver->Wait(0.5f);
  Shot("arena-two-games");

  // The other game gives up: the room says who won, and the first game's run counts the win.
  ASSERT_TRUE(WaitInRealTime([] { return bool(Scenes::Find<PvPArenaResult>()); }, 60)) << "the arena's result";
  const Handle<PvPArenaResult> result = Scenes::Find<PvPArenaResult>();
  EXPECT_TRUE(result->isWin);
  EXPECT_TRUE(result->resultInfo->AbnormalFinish);
  EXPECT_EQ(result->resultInfo->Error, "PVP_END_LEFT");
  driver->WaitUntil([] { return Scenes::Find<PvPArenaResult>()->btns->IsActive(); }, "the result's buttons");
  EXPECT_EQ(result->wins->GetText(), "1");
  Tap("btnMenu");
  driver->WaitUntil([] { return !Match(); }, "the way back to the map");
  driver->WaitUntil([] { return Player()->PvPArenaDeckInfo && Player()->PvPArenaDeckInfo->Win == 1; },
                    "the win counted");
  EXPECT_EQ(Player()->PvPArenaDeckInfo->Deck, mine) << "the run drafted";
  ExpectNoNotYet("the arena's two games");
}

// A second game challenges a house partner in the sparring lobby and lets its turns run out; the first game finds
// the match on the partner's row and watches it. The second game stays until the road ends it, however slow the
// machine: its turns run out long after a watcher comes.
const std::string kBusyGame = std::string(kToTheDuels) + R"(wait-for trainingTab
tap trainingTab
wait-for user-Bot-Isolde/challenge
tap user-Bot-Isolde/challenge
wait-for otherBoard
wait 600
)";

TEST_F(PvPRoad, AMatchOfTheSparringLobbyIsWatchedFromItsPlayersRow) {
  FirstStart();
  OpenPvPMenu();
  Tap("trainingTab");
  driver->WaitFor("user-Bot-Bramble/challenge");
  const auto other = StartSecondGame("Wenceslauswynn", kBusyGame);
  // The second game has a newcomer's start to make first.
  ASSERT_TRUE(WaitInRealTime([this] { return driver->IsVisible("watch"); }, 120)) << "a match to watch";
  Shot("pvp-training-battle");
  Tap("watch");
  driver->WaitUntil([] { return Match() && Match()->observer; }, "the watched match");
  driver->WaitFor("otherBoard");
  driver->Wait(3);
  Shot("pvp-training-watching");
  EXPECT_TRUE(Match()->observer) << "a watcher sends no move";
  ExpectNoNotYet("the watched match");
}

}  // namespace
