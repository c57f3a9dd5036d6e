#include "app/road/dungeon_event_road.h"
#include "app/hub/main_menu.h"
#include "app/world_map/npcs/world_map_npc.h"
#include "app/world_map/world_map.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info.h"
#include "battle/view/results/skip_result.h"
#include "battle/view/scene/game_view.h"
#include "core/record_copy.h"
#include "data/master/master_card.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/master/master_zudu_zorede.h"
#include "data/master/record_helpers.h"
#include "data/player/event_records.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/gacha/gacha_menu.h"
#include "features/meta/events/board_dice_popup.h"
#include "features/meta/events/card_collect_dungeon_popup.h"
#include "features/meta/events/card_collect_popup.h"
#include "features/meta/events/direct_dungeon_event.h"
#include "features/meta/events/dungeon_event_map.h"
#include "features/meta/events/dungeon_event_popups.h"
#include "features/meta/events/dungeon_event_result.h"
#include "features/meta/events/dungeon_event_shop.h"
#include "features/meta/events/snowman_entry.h"
#include "features/meta/events/ticket_station.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "features/online/friends/friend_manager.h"
#include "features/online/friends/friend_popups.h"
#include "features/online/friends/friend_selector.h"
#include "features/shop/random_box.h"
#include "platform/render/screen.h"
#include "platform/scene/front_end.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/parts/small_controls.h"
#include "ui/widgets/results/reward_bar.h"

void DungeonEventRoad::StartsWithFortyDice() {
  FirstStart();
  const Ref<MasterZuduZorede> board = MasterTable::Instance().MasterZuduZorede.First();
  SeedPlayer([&](Dict& profile) {
    profile.Set("Stamina", 200);
    // Forty dice, as stamina spent on other days would have earned.
    profile.Set("CurZuduZoredeEvent", Dict{{"MasterID", board->ID},
                                           {"Token", 40},
                                           {"TokenPerStamina", 5},
                                           {"StartDate", board->BeginDate.ToServerTime()},
                                           {"EndDate", board->EndDate.ToServerTime()},
                                           {"RealEndDate", board->RealEndDate.ToServerTime()}});
  });
  Launch();
  WaitForHub();
}

// The board-dice button: a walk of one roll, then rolls of five until a lap is done, and the lap's prize.
void DungeonEventRoad::WalksTheDiceBoardRoundALap() {
  Tap("zuduZoredeEvent");
  driver->WaitUntil([] { return bool(Scenes::Find<ZuduZoredeEventPopup>()); }, "the board");
  driver->Wait(1);
  Shot("dice-board");
  ExpectTheHubsBackButtonAlone(Scenes::Find<ZuduZoredeEventPopup>()->GetNode(), "the dice board");
  // The strip's ring stands round the first lap still to run.
  {
    const Handle<ZuduZoredeEventPopup> screen = Scenes::Find<ZuduZoredeEventPopup>();
    ASSERT_TRUE(screen->cursor && screen->cursor->targetObj);
    EXPECT_EQ(screen->cursor->targetObj->Get<UIListItem_CycleReward>()->data,
              screen->masterData->CycleRewardsInfo.First());
    EXPECT_NEAR(screen->cursor->GetNode()->WorldPosition().x, screen->cursor->targetObj->WorldPosition().x, 0.01f);
    // The token is the representative hero's own figure, standing at its idle.
    const Ref<CardInfo> hero = Player()->GetCardInfo(Player()->RepresentCardID);
    ASSERT_TRUE(hero && screen->userToken->charAni);
    EXPECT_EQ(screen->userToken->charAni->Img, hero->GetMasterCard()->Img);
    EXPECT_EQ(screen->userToken->charAni->GetCurAnimName(), "stand");
  }
  // The rules stand left-aligned in small type over the board.
  Tap("rules");
  driver->WaitFor("PopupBox/ok");
  Shot("dice-rules");
  Tap("PopupBox/ok");
  driver->WaitUntil([&] { return !driver->IsVisible("PopupBox/ok"); }, "the rules to close");
  Tap("roll");
  const auto walked = [] {
    const Handle<ZuduZoredeEventPopup> screen = Scenes::Find<ZuduZoredeEventPopup>();
    return screen && screen->canClose;
  };
  bool counted = false;
  int shown = 0;
  driver->WaitUntil(
      [&] {
        if (driver->IsVisible("RewardPopup/button")) {
          ++shown;
          driver->Tap("RewardPopup/button");
          driver->WaitUntil([&] { return !driver->IsVisible("RewardPopup/button"); }, "the prize to close");
        }
        // The count of steps stands over the token as it walks.
        const Handle<ZuduZoredeEventPopup> screen = Scenes::Find<ZuduZoredeEventPopup>();
        if (!counted && screen && screen->moveBalloon->IsActive() && !screen->canClose) {
          counted = true;
          EXPECT_NEAR(screen->moveBalloon->WorldPosition().x, screen->userToken->GetNode()->WorldPosition().x, 0.01f);
          Shot("dice-walk");
        }
        return walked() && !driver->IsVisible("RewardPopup/button");
      },
      "the walk");
  EXPECT_TRUE(counted) << "the walk shows its count of steps";
  EXPECT_EQ(Player()->CurZuduZoredeEvent->DiceHistory.Count(), 1);
  EXPECT_EQ(shown, Player()->CurZuduZoredeEvent->DiceHistory[0]->GetRewards().Count())
      << "the walk names every prize it pays, a lap's start prize too";
  while (Player()->CurZuduZoredeEvent->CycleCnt < 1 && Player()->CurZuduZoredeEvent->RemainToken() >= 5) {
    driver->WaitUntil([&] { return driver->IsVisible("multiRoll"); }, "the rolls");
    Tap("multiRoll");
    driver->WaitFor("RewardPopup/button");
    Shot("dice-rolled");
    Tap("RewardPopup/button");
    driver->Wait(0.5f);
    // Once the roll's prizes are taken, the board counts its laps again.
    EXPECT_EQ(Scenes::Find<ZuduZoredeEventPopup>()->totalCycle->GetText(),
              FormatLocal("Event_Form_CycleCount", Player()->CurZuduZoredeEvent->CycleCnt));
  }
  ASSERT_GE(Player()->CurZuduZoredeEvent->CycleCnt, 1) << "rolls of five go round the board";
  const int gold = Player()->Gold;
  driver->WaitFor("claimLap");
  Tap("claimLap");
  driver->WaitFor("RewardPopup/button");
  Tap("RewardPopup/button");
  driver->WaitUntil([&] { return Player()->CurZuduZoredeEvent->CycleRewardHistory.Contains(1); }, "the lap's prize");
  EXPECT_GT(Player()->Gold, gold);
}

void DungeonEventRoad::ReadsTheDiceStandings() {
  Tap("rankTab");
  driver->Wait(1);
  Shot("dice-rank");
  // The player's own row stands over their row in the list.
  {
    const Handle<ZuduZoredeEventPopup> standings = Scenes::Find<ZuduZoredeEventPopup>();
    ASSERT_TRUE(standings->trackMyRank && standings->trackMyRank->targetObj) << "the player's row in the list";
    EXPECT_NEAR(standings->myRank->GetNode()->WorldPosition().y, standings->trackMyRank->targetObj->WorldPosition().y,
                1);
  }
  // The guilds' page: a newcomer's guild is not among them.
  Tap("guildRanks");
  driver->Wait(0.5f);
  Shot("dice-guild-rank");
  const Handle<ZuduZoredeEventPopup> dice = Scenes::Find<ZuduZoredeEventPopup>();
  EXPECT_TRUE(dice->guildRankList->IsActive() && !dice->rankList->IsActive());
  EXPECT_TRUE(dice->myRankEmpty->IsActive() && !dice->myGuildRank->IsActive()) << "no guild, no row of its own";
  CloseByTheHubsBackButton("ZuduZoredeEventPopup");
}

// The hub's event button opens the fair's pop-up, whose way in leads to the fair's map, opened by the fair's character
// on the world map: not to the character's own box, which would only say the pop-up's words again.
void DungeonEventRoad::FindsTheFairsMapFromTheHub() {
  Tap("eventDungeonEventBtnImg");
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventInfoPopup>()); }, "the event's pop-up");
  driver->Wait(1);
  Shot("event-info");
  // The shop's heroes grow out of their button over the pop-up, in front of all of it.
  Tap("shopCards");
  driver->WaitUntil([] { return bool(Scenes::Find<CardMenu>()); }, "the shop's heroes");
  driver->Wait(1);
  EXPECT_EQ(Scenes::Find<CardMenu>()->minDepth, Scenes::Find<DungeonEventInfoPopup>()->maxDepth + 1);
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<CardMenu>(); }, "the event's pop-up again");
  // The way to the summons hides the pop-up while they are open, and gives it back after.
  Tap("goToGacha");
  driver->WaitUntil([] { return bool(Scenes::Find<GachaMenu>()); }, "the summons");
  driver->Wait(1);
  EXPECT_FALSE(Scenes::Find<DungeonEventInfoPopup>()) << "hidden under the summons";
  driver->Back();
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventInfoPopup>()); }, "the event's pop-up after the summons");
  Tap("enterEvent");
  driver->WaitFor("eventDungeon");
  EXPECT_FALSE(Scenes::Find<DungeonEventPopup>(Search::WithInactive)) << "the character's box on the way";
  EXPECT_FALSE(Scenes::Find<DungeonEventInfoPopup>()) << "the fair's pop-up gave way to the map";
  driver->Wait(1);
  Shot("event-map");
  ExpectTheBarsPurseOver(Scenes::Find<DungeonEventDungeonMenu>()->GetNode(), {{"skipTicket", Player()->SkipTicket}},
                         "the fair's map");
}

// The first dungeon is won: tokens from its monsters and its first clear's prize.
void DungeonEventRoad::WinsTheFirstDungeon() {
  // Looked at and left again, the entry screen gives the fair's map back with the hub's back button over it.
  // It has no bar of its own: the hub's back button closes it from the bottom left.
  Tap("eventDungeon");
  driver->WaitUntil(ReadyIsUp, "the entry screen");
  CloseByTheHubsBackButton("DungeonEventDungeon");
  driver->WaitUntil([] { return !ReadyIsUp() && Scenes::Find<DungeonEventDungeonMenu>(); }, "the fair's map again");
  driver->Wait(1);
  EXPECT_TRUE(driver->IsFree("backBtn")) << "the fair's map leads out by touch";
  Tap("eventDungeon");
  driver->WaitUntil(ReadyIsUp, "the entry screen");
  driver->Wait(0.5f);
  Shot("event-ready");
  const int cash = Player()->Cash;
  StartAlone();
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->master->battleStatus->Clear) << "a newcomer wins the first dungeon";
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventDungeonResult>()); }, "the result");
  driver->WaitFor("btnJustClaim");
  Tap("btnJustClaim");
  ReadOn([&] { return driver->IsVisible("btnRetry"); });
  Shot("event-result");
  // Every row of the result is reached: the frame grows on a tall screen, and the list scrolls down to its last row at
  // either size. The first clear's prize is a row of the list, named as a first clear: no chapter was cleared.
  {
    const Handle<GrowWithScroll> frame =
        Scenes::Find<DungeonEventDungeonResult>()->GetNode()->GetInChildren<GrowWithScroll>();
    ASSERT_TRUE(frame && frame->scroll);
    const Handle<ScrollView> list = frame->scroll;
    const List<Handle<RewardBar>> bars = Scenes::FindAll<RewardBar>().Where(
        [](const Handle<RewardBar>& bar) { return bar->GetNode()->IsActiveInScene(); });
    ASSERT_GE(bars.Count(), 3);
    EXPECT_TRUE(bars.Any([](const Handle<RewardBar>& bar) { return bar->rewardValue->GetNode()->Name() == "Cash"; }))
        << "the first clear's diamonds in a row of the list, not in a chapter's box";
    const float shortHeight = frame->Get<Widget>()->Size().y;
    for (const auto& [width, height] : {std::pair{540, 1260}, std::pair{540, 960}}) {
      Screen::SetSize(width, height);
      driver->Wait(0.2f);
      float lowest = std::numeric_limits<float>::max();
      for (const Handle<RewardBar>& bar : bars) lowest = std::min(lowest, bar->Get<Widget>()->BoundsIn(list).Bottom());
      EXPECT_LE(list->ContentBounds().Bottom(), lowest + 0.5f) << "the list scrolls to its last row at " << height;
      if (height == 1260) EXPECT_GT(frame->Get<Widget>()->Size().y, shortHeight + 200) << "the frame grows";
    }
  }
  EXPECT_TRUE(Scenes::FindAll<RewardBar>().Any([](const Handle<RewardBar>& bar) {
    return bar->rewardValue->GetNode()->Name() == "DungeonEventToken0" && !bar->rewardValue->GetText().empty();
  })) << "the fair's tokens stand in a row of their own";
  ASSERT_TRUE(FrostFair());
  EXPECT_GT(FrostFair()->Token, 0);
  EXPECT_EQ(FrostFair()->ClearHistory, List<int>{0});
  EXPECT_GT(Player()->Cash, cash);
}

// The tokens buy gold at the fair's stall, from its character on the map.
void DungeonEventRoad::BuysGoldAtTheFairsStall() {
  Tap("btnMenu");
  driver->WaitUntil([] { return !Scenes::Find<DungeonEventDungeonMenu>(Search::WithInactive); }, "the fair's map");
  driver->Wait(1);  // the camera flies back from the character
  DragToTheShore();
  Tap("FrostFair/col");
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventPopup>()); }, "the fair's character");
  driver->Wait(1);
  Shot("event-npc");
  Tap("eventShop");
  driver->WaitFor("buy");
  // The camera drops as the stall opens and rises again as it closes.
  const Handle<Node> camera = WorldMap::Instance->camOffset;
  const float framed = Scenes::Find<DungeonEventPopup>(Search::WithInactive)->FramedCameraY();
  driver->Wait(0.5f);
  EXPECT_NEAR(camera->LocalPosition().y, framed + DungeonEventPopup::kShopCameraDrop, 0.01f);
  Shot("event-shop");
  const int goldBefore = Player()->Gold;
  BuyByTouch([&] { return FrostFair()->Token; });
  EXPECT_EQ(Player()->Gold, goldBefore + 3000);
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<DungeonEventShop>(); }, "the shop to close");
  driver->Wait(0.5f);
  EXPECT_NEAR(camera->LocalPosition().y, framed, 0.01f);
}

// The won dungeon is skipped: the fair allows skip tickets, and the day's free skip pays it without a battle.
void DungeonEventRoad::SkipsTheWonDungeon() {
  Tap("eventDungeons");
  driver->WaitFor("eventDungeon");
  Tap("eventDungeon");
  driver->WaitUntil(ReadyIsUp, "the won dungeon's entry screen");
  WaitForTheCover();
  const int goldBeforeSkip = Player()->Gold;
  const int tokensBeforeSkip = FrostFair()->Token;
  Tap("skip");
  Shot("event-skip-panel");
  Tap("skip");
  driver->WaitFor("YesNoPopupBox/yes");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return bool(Scenes::Find<SkipResult>()); }, "the skip's result");
  driver->WaitFor("btnJustClaim");
  Tap("btnJustClaim");
  ReadOn([] { return Scenes::Find<SkipResult>()->CanClose(); });
  Shot("event-skip-result");
  EXPECT_GT(Player()->Gold, goldBeforeSkip) << "the skip pays";
  EXPECT_EQ(FrostFair()->Token, tokensBeforeSkip) << "a skip takes no drops";
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<SkipResult>(); }, "the skip's result to close");
  // Back from the entry screen to the list of dungeons, and from there to the fair's map.
  for (int step = 0; step < 3 && Scenes::Find<DungeonEventDungeonMenu>(Search::WithInactive); ++step) {
    driver->Back();
    driver->Wait(1);
  }
  driver->WaitUntil([] { return !Scenes::Find<DungeonEventDungeonMenu>(Search::WithInactive); }, "the fair's map");
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventPopup>()); }, "the fair's character");
}

// The next is lost by doing nothing.
void DungeonEventRoad::LosesTheNextByDoingNothing() {
  Tap("eventDungeons");
  driver->WaitFor("eventDungeon#2");
  Tap("eventDungeon#2");
  StartAlone();
  PlayBattle(DiscardBot);
  driver->WaitFor("retryBtn");
  Shot("event-defeat");
  tokensAfterDefeat = FrostFair()->Token;
  ExpectNoNotYet("the event dungeon");
}

// The fair's quest for a win is claimed on the fair's pop-up, after a restart that leaves the lost battle be.
void DungeonEventRoad::ClaimsTheQuestAfterARestart() {
  Quit();
  Launch();
  WaitForHub();
  Tap("resumeBattle/no");
  Tap("eventDungeonEventBtnImg");
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventInfoPopup>()); }, "the event's pop-up");
  Tap("questTab");
  driver->WaitFor("claimQuest");
  driver->Wait(0.5f);
  Shot("event-quests");
  Tap("claimQuest");
  driver->WaitFor("RewardPopup/button");
  Tap("RewardPopup/button");
  driver->WaitUntil([] { return MasterTable::Instance().MasterQuest[562]->IsFinished(Player()); },
                    "the quest's reward");
}

// Past the fair's end the server refuses its dungeons, and what was earned stays.
void DungeonEventRoad::FindsTheFairOverPastItsEnd() {
  Quit();
  serverClock = "2027-01-27T12:00:00Z";  // within a session's life
  StartServer();
  Launch();
  WaitForHub();
  EXPECT_FALSE(driver->IsVisible("eventDungeonEventBtnImg")) << "the fair and its shop are over";
  ASSERT_TRUE(FrostFair());
  EXPECT_EQ(FrostFair()->Token, tokensAfterDefeat);
  EXPECT_EQ(FrostFair()->ClearHistory, List<int>{0});
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

namespace {

TEST_F(DungeonEventRoad, TheFairIsEnteredFromTheHubsEventButtonItsDungeonWonAndLostAndItClosesWithItsWindow) {
  StartsWithFortyDice();
  ASSERT_NO_FATAL_FAILURE(WalksTheDiceBoardRoundALap());
  ASSERT_NO_FATAL_FAILURE(ReadsTheDiceStandings());
  FindsTheFairsMapFromTheHub();
  ASSERT_NO_FATAL_FAILURE(WinsTheFirstDungeon());
  BuysGoldAtTheFairsStall();
  SkipsTheWonDungeon();
  LosesTheNextByDoingNothing();
  ClaimsTheQuestAfterARestart();
  ASSERT_NO_FATAL_FAILURE(FindsTheFairOverPastItsEnd());
}

// The sled runs: the first run of the day is free; the next asks for a ticket, which the station sells for gold.
TEST_F(DungeonEventRoad, TheSledRunsAreEnteredFreeOnceADayThenForTicketsChargedAtTheStation) {
  FirstStart();
  Launch();
  WaitForHub();

  // The roll-call of heroes: a newcomer owns three of its six and claims the first step's prize.
  Tap("cardCollectEventBtnImg");
  driver->WaitUntil([] { return bool(Scenes::Find<CardCollectEventPopup>()); }, "the roll-call");
  driver->WaitFor("takeStep");
  driver->Wait(0.5f);
  Shot("collect");
  // Each step stands over its own share of the bar, in the order of its count, none beyond the bar's ends.
  {
    const Handle<CardCollectEventPopup> collect = Scenes::Find<CardCollectEventPopup>();
    const List<SeenWidget> seen = game->GetFrontEnd().VisibleWidgets();
    const auto place = [&](const Handle<Node>& node) -> std::optional<Rect> {
      const auto found = seen.Where([&](const SeenWidget& each) { return each.node == node; });
      return found.Empty() ? std::nullopt : std::optional(found[0].place);
    };
    const std::optional<Rect> bar = place(collect->GetNode()->FindDeep("bar"));
    ASSERT_TRUE(bar);
    const auto steps = collect->rewardList->GetAllItems<UIListItemCardCollectEventReward>();
    ASSERT_EQ(steps.Count(), collect->rewards.Count());
    float before = bar->Left();
    for (const auto& step : steps) {
      const std::optional<Rect> count = place(step->stepLabel->GetNode());
      ASSERT_TRUE(count) << "step " << step->step << " is not seen";
      EXPECT_GT(count->Center().x, before) << "step " << step->step;
      EXPECT_LT(count->Center().x, bar->Right()) << "step " << step->step;
      before = count->Center().x;
    }
  }
  const int collectGold = Player()->Gold;
  Tap("takeStep");
  driver->WaitFor("RewardPopup/button");
  Tap("RewardPopup/button");
  driver->WaitUntil([&] { return Player()->Gold == collectGold + 2000; }, "the step's prize");
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<CardCollectEventPopup>(); }, "the roll-call to close");

  Tap("mapBtn");
  driver->Wait(2);
  DragToTheShore();
  Tap("SnowSprint/col");
  driver->WaitUntil([] { return bool(Scenes::Find<DirectDungeonEventMenu>()); }, "the sled runs");
  driver->Wait(1);
  Shot("sprint-menu");
  // The easy run's box: its strip shows what it may hold, each tile whole beside the button that lists it in full.
  const Handle<DirectDungeonEventMenu> sprint = Scenes::Find<DirectDungeonEventMenu>();
  const auto tiles = sprint->rewardList->GetAllItems<UIListItemRandomBox>();
  EXPECT_EQ(tiles.Count(), 6);
  const Handle<Node> root = sprint->GetNode();
  for (const auto& [width, height] : {std::pair{768, 1024}, {540, 1260}, {540, 960}}) {
    Screen::SetSize(width, height);
    driver->Wait(0.1f);
    const Rect window = sprint->rewardScrollView->Get<Widget>()->BoundsIn(root);
    const Rect info = Widget::On(*root->FindDeep("boxInfo"))->BoundsIn(root);
    for (const auto& tile : tiles) {
      const Rect box = tile->Get<Widget>()->BoundsIn(root);
      EXPECT_EQ(box.Intersection(window), box) << width << "x" << height << ": a tile stands whole in its strip";
      EXPECT_FALSE(box.Overlaps(info)) << width << "x" << height << ": a tile stands clear of the box's button";
    }
  }
  Tap("boxInfo");
  driver->WaitUntil([] { return bool(Scenes::Find<RandomBoxInfoPopup>()); }, "the box's contents");
  driver->Wait(0.5f);
  Shot("sprint-box");
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<RandomBoxInfoPopup>(); }, "the box's contents to close");
  // The runs have no bar of their own: the hub's back button closes them, and the character opens them again.
  CloseByTheHubsBackButton("DirectDungeonEventMenu");
  Tap("SnowSprint/col");
  driver->WaitUntil([] { return bool(Scenes::Find<DirectDungeonEventMenu>()); }, "the sled runs again");
  driver->Wait(1);
  Tap("freeEnter");
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->master->battleStatus->Clear) << "a newcomer wins the easy run";
  driver->WaitUntil([] { return bool(Scenes::Find<DirectDungeonEventResult>()); }, "the result");
  ReadOn([&] { return driver->IsVisible("btnDirectRetry"); });
  Shot("sprint-result");

  // Again at once: without tickets the station opens, and sells them for gold.
  Tap("btnDirectRetry");
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventTicketChargingStationPopup>()); }, "the station");
  driver->Wait(1);
  Shot("sprint-station");
  // A price reads as the plain number that is charged.
  EXPECT_EQ(Scenes::Find<DungeonEventTicketChargingStationPopup>()->chargeItems[1]->price->GetText(), "3000");
  const int gold = Player()->Gold;
  Tap("buyTickets#2");
  driver->WaitFor("RewardPopup/button");
  Tap("RewardPopup/button");
  driver->WaitUntil([&] { return Player()->GetCurrency("DungeonEventTicket1") == 2; }, "the tickets");
  EXPECT_EQ(Player()->Gold, gold - 3000);
  // Its way to the shop leads to the time-limited packages, and back.
  Tap("DungeonEventTicketChargingStationPopup/goToShop");
  driver->WaitFor("ShopMenu/limitedPage");
  Tap("backBtn");
  driver->WaitFor("DungeonEventTicketChargingStationPopup/goToShop");
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<DungeonEventTicketChargingStationPopup>(); }, "the station to close");
  Tap("enterFirst");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the paid run");
  EXPECT_EQ(Player()->GetCurrency("DungeonEventTicket1"), 1) << "a run of the easy slope takes one ticket";

  // Cut off after its first move, the run is taken up over the sled runs and ends on their result.
  WaitForTheCover();
  PlayBattle(BestCombinationBot, 1);
  ASSERT_FALSE(Battle()->master->battleStatus->IsOver);
  RestartAndResume();
  EXPECT_TRUE(Scenes::Find<DirectDungeonEventMenu>(Search::WithInactive)) << "the run stands over the sled runs";
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->master->battleStatus->Clear);
  driver->WaitUntil([] { return bool(Scenes::Find<DirectDungeonEventResult>()); }, "the run's result");
  ReadOn([&] { return driver->IsVisible("btnDirectRetry"); });
  ExpectNoNotYet("the sled runs");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// A run cut off and taken up after the event's character has left the map is fought over the hub, and still ends on
// the sled runs' own result.
TEST_F(DungeonEventRoad, ASledRunWhoseCharacterHasLeftTheMapGoesOnOverTheHubToItsOwnResult) {
  FirstStart();
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  DragToTheShore();
  Tap("SnowSprint/col");
  driver->WaitUntil([] { return bool(Scenes::Find<DirectDungeonEventMenu>()); }, "the sled runs");
  driver->Wait(1);
  Tap("freeEnter");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the free run");
  WaitForTheCover();
  PlayBattle(BestCombinationBot, 1);
  ASSERT_FALSE(Battle()->master->battleStatus->IsOver);
  const std::string seed = Battle()->master->battleStatus->BattleSeedID;

  Quit();
  Launch();
  WaitForHub();
  // The character of the sled runs now stands for something else: the runs have none on the map.
  const Handle<WorldMapNPC> sprint = WorldMap::Instance->GetNPC("ShowPopup:DirectDungeonEventMenu|1");
  ASSERT_TRUE(sprint);
  const Ref<MasterNpcToken> elsewhere = Util::DeepCopy(
      MasterTable::Instance().MasterNpcToken.Find([](const auto& row) { return row->GUID == "SnowSprint"; }));
  elsewhere->Func = "ShowPopup:DungeonEventPopup|2";
  sprint->Apply(elsewhere, Player());
  ASSERT_FALSE(WorldMap::Instance->GetNPC("ShowPopup:DirectDungeonEventMenu|1"));
  Tap("resumeBattle/yes");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the run again");
  EXPECT_EQ(Battle()->master->battleStatus->BattleSeedID, seed);
  EXPECT_TRUE(Battle()->father.Is<MainMenu>()) << "over the hub";
  EXPECT_FALSE(Scenes::Find<DirectDungeonEventMenu>(Search::WithInactive));
  WaitForTheCover();
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->master->battleStatus->Clear);
  driver->WaitUntil([] { return bool(Scenes::Find<DirectDungeonEventResult>()); }, "the run's own result");
  ReadOn([&] { return driver->IsVisible("btnDirectRetry"); });
  ExpectNoNotYet("the run over the hub");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// Snowman Hill: the day's second free climb, then one after an advert, then one for diamonds; the server counts them.
TEST_F(DungeonEventRoad, TheSnowmanHillIsClimbedFreeThenAfterAnAdvertThenForDiamonds) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Cash", 500);
    profile.Set("SnowmanEnterCount", 1);  // one free climb this morning
    profile.Set("SnowmanEnterInitDate", "2026-12-30T00:00:00Z");
  });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  DragToTheShore();
  Shot("snowman-on-map");
  Tap("SnowmanHill/col");
  driver->WaitUntil([] { return bool(Scenes::Find<SnowmanDungeonEventMenu>()); }, "the snowman's hill");
  driver->Wait(1);
  Shot("snowman-menu");
  // The hill has no bar of its own: the hub's back button closes it, and the snowman opens it again.
  CloseByTheHubsBackButton("SnowmanDungeonEvent");
  Tap("SnowmanHill/col");
  driver->WaitUntil([] { return bool(Scenes::Find<SnowmanDungeonEventMenu>()); }, "the snowman's hill again");
  driver->Wait(1);
  const auto climbed = [&](const char* button) {
    driver->WaitFor(button);
    Tap(button);
    PlayBattle(BestCombinationBot);
    ASSERT_TRUE(Battle()->master->battleStatus->Clear) << "a newcomer knocks the snowmen down";
    driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventDungeonResult>()); }, "the result");
    driver->WaitFor("btnJustClaim");
    Tap("btnJustClaim");
    ReadOn([&] { return driver->IsVisible("btnRetry"); });
  };
  const int gold = Player()->Gold;
  climbed("snowmanFree");
  Shot("snowman-result");
  EXPECT_GT(Player()->Gold, gold) << "the snowmen drop gold";
  EXPECT_EQ(Player()->SnowmanEnterCount, 2);
  Tap("btnRetry");
  driver->WaitUntil([] { return Scenes::Find<SnowmanDungeonEventMenu>()->IsActive(); }, "the hill again");
  EXPECT_FALSE(driver->IsVisible("snowmanFree")) << "the day's free climbs are used";
  Shot("snowman-advert");
  climbed("snowmanAd");
  EXPECT_EQ(Player()->SnowmanEnterCount, 3);
  EXPECT_EQ(Player()->Cash, 500) << "a climb after an advert is free";
  Tap("btnRetry");
  driver->WaitUntil([] { return Scenes::Find<SnowmanDungeonEventMenu>()->IsActive(); }, "the hill once more");
  driver->WaitFor("snowmanCash");
  driver->Wait(0.5f);
  Shot("snowman-diamonds");
  EXPECT_EQ(Scenes::Find<SnowmanDungeonEventMenu>()->entryPanel->cashEnterPrice->GetText(), "50");
  Tap("snowmanCash");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the paid climb");
  EXPECT_EQ(Player()->Cash, 450);
  EXPECT_EQ(Player()->SnowmanEnterCount, 4);
  // Cut off after its first move, the paid climb is taken up over the hub, as an event that is no direct one is,
  // unpaid again, and ends on its result.
  WaitForTheCover();
  PlayBattle(BestCombinationBot, 1);
  ASSERT_FALSE(Battle()->master->battleStatus->IsOver);
  RestartAndResume();
  EXPECT_TRUE(Battle()->father.Is<MainMenu>()) << "the climb stands over the hub";
  EXPECT_FALSE(Scenes::Find<SnowmanDungeonEventMenu>(Search::WithInactive));
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->master->battleStatus->Clear);
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventDungeonResult>()); }, "the climb's result");
  EXPECT_EQ(Player()->Cash, 450);
  EXPECT_EQ(Player()->SnowmanEnterCount, 4);
  ExpectNoNotYet("the snowman's hill");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// The row of the first hero that a stranger lends, counted after the play-alone row; empty while none shows.
std::string FirstStrangersRow() {
  const Handle<FriendSelector> picker = Scenes::Find<FriendSelector>();
  if (!picker) return "";
  const int place = picker->filter->GetFriendList().FindIndex(
      [](const Ref<UserBase>& player) { return !FriendManager::Instance().IsEvent(player->objectId); });
  return place < 0 ? "" : Format("helper#{0}", place + 2);
}

}  // namespace

// The fair among other players, whose heroes the helper row offers once the bots have played their day.
class DungeonEventAmongBotsRoad : public DungeonEventRoad {
 protected:
  DungeonEventAmongBotsRoad() : DungeonEventRoad(2) {}
};

// A win with a stranger's hero offers to ask the stranger for friendship over the result, where the player reads it.
TEST_F(DungeonEventAmongBotsRoad, AWinWithAStrangersHeroOffersTheirFriendshipOverTheResult) {
  WaitForTheBotsDay();
  FirstStart();
  Launch();
  WaitForHub();
  FindsTheFairsMapFromTheHub();
  Tap("eventDungeon");
  driver->WaitUntil(ReadyIsUp, "the entry screen");
  WaitForTheCover();
  driver->Wait(0.5f);
  // The helpers show by their hero's element: the first element that a stranger's hero has. The heroes that an event
  // lends show under every element, before the strangers.
  std::string stranger;
  for (const char* element : {"fire", "water", "earth"}) {
    stranger = FirstStrangersRow();
    if (!stranger.empty()) break;
    Tap(element);
    driver->Wait(0.5f);
  }
  ASSERT_FALSE(stranger.empty()) << "no stranger lends a hero";
  Tap(stranger);
  Tap("dungeonStart");
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->master->battleStatus->Clear);
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventDungeonResult>()); }, "the result");
  driver->WaitFor("btnJustClaim");
  Tap("btnJustClaim");
  ReadOn([&] { return driver->IsVisible("AskFriendBox/yes"); });
  const Handle<AskFriendBox> box = Scenes::Find<AskFriendBox>();
  const Handle<DungeonEventDungeonResult> result = Scenes::Find<DungeonEventDungeonResult>();
  ASSERT_TRUE(box && result);
  EXPECT_EQ(box->father.Get(), static_cast<IPopupMsgListener*>(result.Get())) << "asked over the result";
  Shot("event-ask-friend");
  Tap("AskFriendBox/yes");
  driver->WaitFor("\"" + ClientUtil::GetLocalStr("FRIEND_REQ_SUCCESS") + "\"");  // the answer is said
}
