#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/view/scene/game_view.h"
#include "data/master/master_corridor.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/modes/corridor/corridor_deck_popup.h"
#include "features/modes/corridor/corridor_menu.h"
#include "features/modes/corridor/corridor_result.h"
#include "platform/scene/scene.h"

namespace {

bool MenuIsUp() {
  const Handle<CorridorDungeonMenu> menu = Scenes::Find<CorridorDungeonMenu>();
  return menu && menu->IsActive() && !Scenes::Find<GameView>() && !Scenes::Find<CorridorDungeonDeckBuildingPopup>();
}

Ref<MasterCorridor> RunningSeason() {
  const DateTime now = Util::GetServerTime();
  return FindRow(MasterTable::Instance().MasterCorridor, [&](const MasterCorridor& season) {
    return season.Enabled && IsWithinWindow(season.BeginDate, season.EndDate, now);
  });
}

// Twelve bots walk the first distance of the running season when the server starts; the road waits for their day, so
// that the season's ranking holds them before the player first opens the corridor. The server's clock stands on the
// Wednesday of a season's first week: a season's walk closes on its second Friday, and until the next season begins on
// the Monday only its ranking is left.
class CorridorRoad : public ModeRoad {
 protected:
  CorridorRoad() {
    bots = 12;
    serverClock = "2027-01-13T12:00:00Z";
    StartServer();
  }

  void OpenTheCorridor() {
    Tap("mapBtn");
    driver->Wait(2);
    Tap("CorridorDungeon");
    driver->WaitUntil(MenuIsUp, "the corridor");
    driver->Wait(0.5f);
  }
};

TEST_F(
    CorridorRoad,
    TheGuideGreetsTheFirstVisitADeckThatBreaksTheRulesIsRefusedAWinWalksOnAndPaysALossDoesNotAndTheWalkOutlastsARestart) {
  FirstStart();
  WaitForTheBotsDay();
  const Ref<MasterCorridor> season = RunningSeason();
  ASSERT_TRUE(season) << "a season runs";
  ASSERT_GE(season->AdditionalCardCnt.Count(), 1);
  // A deck kept before the season's rules took their final form: one hero of the first tier too many.
  List<Value> extras;
  for (const Ref<CardInfo>& card : Player()->allCards) {
    if (extras.Count() <= season->AdditionalCardCnt[0] && card->tier() == 0) extras.Add(card->ID);
  }
  SeedPlayer([&](Dict& profile) {
    profile.Set("CurCorridorDungeonInfo", Dict{{"MasterID", season->ID},
                                               {"DungeonEnterableDate", DateTime(2020, 1, 1)},
                                               {"Distance", 0},
                                               {"bsIdx", 0},
                                               {"AdditionalCards", extras}});
  });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Shot("corridor-map");
  Tap("CorridorDungeon");
  driver->WaitUntil(MenuIsUp, "the corridor");
  ReadTheGuide("CorridorDungeon");
  Shot("corridor-menu");
  ExpectTheHubsBackButtonAlone(Scenes::Find<CorridorDungeonMenu>()->GetNode(), "the corridor");
  Tap("rule");
  driver->WaitFor("PopupBox/ok");
  Shot("corridor-rules");
  Tap("PopupBox/ok");
  driver->WaitUntil([&] { return !driver->IsVisible("PopupBox/ok"); }, "the rules to close");
  // The season's heroes open over the menu, and each may be seen transcended.
  Tap("targets");
  driver->WaitUntil([] { return bool(Scenes::Find<CardMenu>()); }, "the season's heroes");
  driver->Wait(0.5f);
  Shot("corridor-target-cards");
  EXPECT_TRUE(driver->IsVisible("CardMenu/trPreview"));
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<CardMenu>(); }, "the corridor again");

  Tap("enter");
  if (driver->IsVisible("YesNoPopupBox/yes")) Tap("YesNoPopupBox/yes");
  driver->WaitFor("\"There are no more companion places of that tier.\"");  // a toast: nothing to close
  EXPECT_FALSE(Scenes::Find<GameView>()) << "the server refused the deck";
  EXPECT_FALSE(driver->IsVisible("PopupBox/ok"));
  WaitForTheCover();
  Shot("corridor-refused");
  driver->WaitUntil(MenuIsUp, "the corridor after the refusal");
  driver->Wait(1);

  // One companion out, and the deck is kept.
  Tap("editDeck");
  driver->WaitFor("CorridorDungeonDeckBuildingPopup/save");
  driver->Wait(0.5f);
  Shot("corridor-deck");
  ExpectTheHubsBackButtonAlone(Scenes::Find<CorridorDungeonDeckBuildingPopup>()->GetNode(), "the corridor's deck");
  Tap(Format("CorridorDungeonDeckBuildingPopup/change#{0}", 3 + 1));  // the empty places come first
  driver->WaitFor("SelectCardPopup/choose");
  Shot("corridor-select");
  Tap("SelectCardPopup/selectedMark");  // the companion in that place, let go
  Tap("SelectCardPopup/choose");
  driver->Wait(0.5f);
  Tap("CorridorDungeonDeckBuildingPopup/save");
  driver->WaitUntil(MenuIsUp, "the corridor with its deck kept");
  EXPECT_EQ(Player()->CurCorridorDungeonInfo->AdditionalCards.Count(), season->AdditionalCardCnt[0]);

  // A win walks a kilometre and pays its prize.
  const int gold = Player()->Gold;
  Tap("enter");
  if (driver->IsVisible("YesNoPopupBox/yes")) Tap("YesNoPopupBox/yes");
  PlayBattle(BestCombinationBot);
  driver->WaitFor("btnMenu");
  Shot("corridor-result");
  EXPECT_EQ(Player()->CurCorridorDungeonInfo->Distance, 1);
  EXPECT_GT(Player()->Gold, gold) << "the first kilometre's prize";
  Tap("btnMenu");
  driver->WaitUntil(MenuIsUp, "the corridor after the walk");
  driver->Expect("distance", "1km");
  EXPECT_TRUE(driver->IsVisible("enterTimer")) << "the corridor rests";

  // A restart after the rest: the walk is where it was, and a loss pays nothing.
  Quit();
  SeedPlayer([&](Dict& profile) {
    Dict state = profile["CurCorridorDungeonInfo"].AsMap();
    state.Set("DungeonEnterableDate", DateTime(2020, 1, 1));
    profile.Set("CurCorridorDungeonInfo", state);
  });
  Launch();
  WaitForHub();
  OpenTheCorridor();
  EXPECT_FALSE(GuideIsOpen()) << "the server remembers the first visit";
  driver->Expect("distance", "1km");
  const int before = Player()->Gold;
  Tap("enter");
  if (driver->IsVisible("YesNoPopupBox/yes")) Tap("YesNoPopupBox/yes");
  PlayBattle(DiscardBot, 3);
  Tap("quitBtn");  // the walk given up is a loss
  Tap("ExitOptionPopup/quit");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil(MenuIsUp, "the corridor after the loss");
  driver->Wait(0.5f);
  Shot("corridor-loss");
  EXPECT_EQ(Player()->CurCorridorDungeonInfo->Distance, 1) << "a loss walks nowhere";
  EXPECT_EQ(Player()->Gold, before);
  EXPECT_TRUE(driver->IsVisible("enterTimer")) << "the server counted the battle: the corridor rests again";
  Tap("ranking");
  driver->WaitFor("UserEventRankMenu/rankScroll");
  driver->Wait(0.5f);
  Shot("corridor-ranking");
  const Ref<UserEventRankInfo> ranking = CorridorDungeonMenu::CorridorDungeonRankInfos();
  EXPECT_EQ(ranking->TopInfos.Count(), bots + 1) << "the house's players, who walked first, and the player";
  ExpectNoNotYet("the corridor");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace
