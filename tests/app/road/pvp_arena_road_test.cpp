// The duels' arena: a run drafted by touch and refilled, a duel against the bot and its reward, two games' runs
// meeting.
#include "app/road/pvp_road.h"

#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/arena_deck.h"
#include "data/player/pvp_records.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/cards/mastery/mastery_menu.h"
#include "features/online/pvp/arena/pvp_arena_deck_maker.h"
#include "features/online/pvp/arena/pvp_arena_page.h"
#include "features/online/pvp/arena/pvp_arena_reward_popup.h"
#include "features/online/pvp/pvp_arena_result.h"
#include "features/online/pvp/pvp_match_popups.h"
#include "features/online/pvp/pvp_menu.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/scene/scene.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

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
  driver->WaitUntil([] { return Scenes::Find<PvPArenaDeckMaker>()->deckOpend; }, "the whole deck");
  driver->Wait(1);
  Shot("arena-draft-deck");
  // The open deck leaves its closing to the hub, whose back button puts the deck away and leaves the draft open.
  EXPECT_TRUE(driver->IsFree("backBtn"));
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<PvPArenaDeckMaker>()->deckOpend; }, "the deck put away");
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
// verdict, a hero of the bot's field held on its turn showing its box. The result shows the run's counts and its way
// back to the map; the run is over, either way, and its reward is claimed, boxes and all.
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
  CloseByTheHubsBackButton("MasteryMenu");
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
  HoldAHeroOfTheOtherBoard();
  // An arena match shows each side's card under its name, and no tier.
  EXPECT_TRUE(Match()->repCard1->GetNode()->IsActiveInScene() && Match()->repCard2->GetNode()->IsActiveInScene());
  EXPECT_FALSE(Match()->pvpTier1->GetNode()->IsActiveInScene() || Match()->pvpTier2->GetNode()->IsActiveInScene());
  Shot("arena-match");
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
  EXPECT_FALSE(Match()->reconnectRoutine.IsRunning());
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

}  // namespace

// An offer taken with six of its fifteen seconds left is still the server's to take: the duel starts, and no refusal
// is counted against the player. The first press of a run with points to spend only says so.
TEST_F(PvPRoad, AnArenaOfferTakenWithSecondsLeftStartsTheDuel) {
  server.reset();
  pvpBotAfterMs = 1'000;
  StartServer();
  FirstStart();
  OpenPvPMenu();
  Tap("arenaStartFree");
  driver->WaitUntil([] { return bool(Scenes::Find<PvPArenaDeckMaker>()); }, "the deck maker");
  DraftByTouch(ArenaDeck::kDeckSize / 3);
  driver->WaitUntil([] { return !Scenes::Find<PvPArenaDeckMaker>(); }, "the deck whole");
  const int refusals = Player()->PvPMatchIgnoreCnt;
  Tap("arenaMatch");
  driver->WaitFor("\"" + ClientUtil::GetLocalStr("TOAST_REMAIN_MASTERY_PT") + "\"");
  EXPECT_FALSE(LobbyConnection::Searching());
  Tap("arenaMatch");
  driver->WaitFor("PvPMatchedPopup/accept");
  driver->WaitUntil(
      [] {
        const Handle<PvPMatchedPopup> offer = Scenes::Find<PvPMatchedPopup>();
        return offer && offer->remainTime < 6;
      },
      "six seconds left");
  Shot("arena-offer-late");
  Tap("PvPMatchedPopup/accept");
  driver->WaitUntil([] { return Match() && Match()->seeds.Count() == 2; }, "the duel");
  EXPECT_EQ(Player()->PvPMatchIgnoreCnt, refusals);
  ExpectNoNotYet("the arena's late accept");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}
