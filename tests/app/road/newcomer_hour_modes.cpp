#include "app/road/newcomer_hour.h"
#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/scene/game_view.h"
#include "data/player/user_info.h"
#include "features/meta/events/card_collect_dungeon_popup.h"
#include "features/meta/events/dungeon_event_popups.h"
#include "features/modes/arena/enter_arena_popup.h"
#include "features/modes/expedition/expedition_menu.h"
#include "platform/scene/scene.h"

// Each mode as its token opens it to a player of a few weeks: in, one battle, its result, and out to the hub.

void NewcomerHour::PlaysTheTrialTower() {
  OpensFromTheMap("TrialTower");
  driver->WaitFor("enter");
  driver->Wait(1);
  while (driver->IsVisible("TrialTowerSeasonEndRewardPopup/closeBtn")) Tap("TrialTowerSeasonEndRewardPopup/closeBtn");
  Tap("enter");
  driver->WaitFor("TrialTowerReady/start");
  Tap("start");
  PlaysToTheResult("tower");
  LeavesForTheHub();
}

void NewcomerHour::ReadsTheStoryLibrary() {
  OpensFromTheMap("StoryDungeon");
  TapOnceStill("StoryDungeon0/open", 0.5f);
  TapOnceStill("start", 0.5f);
  PlaysToTheResult("story");
  // A won page leads on to the book's next, played too.
  if (driver->IsVisible("goNextBtn")) {
    Tap("goNextBtn");
    TapOnceStill("start");
    PlaysToTheResult("story", false);
  }
  LeavesForTheHub();
}

void NewcomerHour::WalksTheCorridor() {
  OpensFromTheMap("CorridorDungeon");
  TapOnceStill("enter", 0.5f);
  driver->Wait(0.5f);
  if (driver->IsVisible("YesNoPopupBox/yes")) Tap("YesNoPopupBox/yes");
  PlaysToTheResult("corridor");
  LeavesForTheHub();
}

void NewcomerHour::DefendsAgainstTheInvasion() {
  OpensFromTheMap("Invasion");
  TapOnceStill("normalTokens#1", 0.5f);
  StartsAlone();
  PlaysToTheResult("invasion");
  LeavesForTheHub();
}

void NewcomerHour::GoesDownTheAbyssCrack() {
  OpensFromTheMap("AbyssCrack");
  TapOnceStill("enter0", 0.5f);
  TapOnceStill("dungeonStart", 0.5f);
  // A fallen player is asked whether to give the floor up.
  stopWhen = [] { return Battle() && Battle()->master && !Battle()->master->IsUserAlive(); };
  PlaysToTheResult("abyss");
  stopWhen = {};
  LeavesForTheHub();
}

void NewcomerHour::DigsTheMine() {
  OpensFromTheMap("Mine");
  TapOnceStill("mineRow", 0.5f);
  driver->WaitFor("mineStart");
  driver->Wait(0.5f);
  if (driver->IsVisible("helper#1")) Tap("helper#1");
  Tap("mineStart");
  // The mine goes on until the gas or its monsters bring the player down; then its haul is taken home.
  stopWhen = [this] { return driver->IsVisible("mineContinue"); };
  PlayBattle(BestCombinationBot, 400);
  stopWhen = {};
  TapOnceStill("mineQuit");
  ReadOn([&] { return driver->IsVisible("btnMenu") || driver->IsVisible("btnRetry"); });
  Shot("mine-result");
  LeavesForTheHub();
}

void NewcomerHour::FightsInTheLairs() {
  OpensFromTheMap("MonsterDungeon");
  TapOnceStill("lairRow", 0.5f);
  TapOnceStill("lairBattle");
  StartsAlone();
  PlaysToTheResult("lair");
  // A won battle opens the lair's next, played too.
  if (driver->IsVisible("btnNext")) {
    Tap("btnNext");
    StartsAlone();
    PlaysToTheResult("lair", false);
  }
  LeavesForTheHub();
}

void NewcomerHour::FightsTheRedDragon() {
  OpensFromTheMap("MonsterDungeon");
  TapOnceStill("dragon", 0.5f);
  TapOnceStill("start");
  AnswersTheWeeksGold();
  PlaysToTheResult("dragon");
  // The dragon keeps its wounds: it is fought again from its menu.
  if (driver->IsVisible("btnRetry")) {
    Tap("btnRetry");
    TapOnceStill("start");
    AnswersTheWeeksGold();
    PlaysToTheResult("dragon", false);
  }
  LeavesForTheHub();
}

// Past the week's gold that the dragon pays, the menu asks whether to fight on for the rest of its rewards.
void NewcomerHour::AnswersTheWeeksGold() {
  driver->Wait(0.5f);
  if (driver->IsVisible("YesNoPopupBox/yes")) Tap("YesNoPopupBox/yes");
}

void NewcomerHour::PlaysTheFairsDungeon() {
  LeavesForTheHub();
  Tap("eventDungeonEventBtnImg");
  TapOnceStill("enterEvent");  // the fair's map at once
  TapOnceStill("eventDungeon");
  StartsAlone();
  PlaysToTheResult("fair");
  LeavesForTheHub();
}

// The idle party sets out on the first look, and is brought home once its hours have passed.
void NewcomerHour::SendsTheExpeditionOut() {
  OpensFromTheMap("Expedition");
  driver->WaitFor("claim");
  driver->Wait(1);
  LeavesForTheHub();
}

void NewcomerHour::BringsTheExpeditionHome() {
  OpensFromTheMap("Expedition");
  TapOnceStill("claim");
  driver->WaitFor("btnJustClaim");
  Tap("btnJustClaim");
  driver->WaitUntil([] { return Scenes::Find<ExpeditionResult>() && Scenes::Find<ExpeditionResult>()->canClose; },
                    "the expedition's rewards");
  driver->Wait(1);
  Shot("expedition-result");
  LeavesForTheHub();
}

void NewcomerHour::WorksInTheMastersLab() {
  OpensFromTheMap("MastersLab");
  TapOnceStill("start");
  PlaysToTheResult("lab");
  LeavesForTheHub();
}

void NewcomerHour::ClimbsTheRank() {
  OpensFromTheMap("Rank");
  TapOnceStill("rankEnter");
  driver->WaitFor("rankFree");
  Tap("rankFree");
  PlaysToTheResult("rank");
  // The day's free entry spent, the next is paid with friend points.
  if (driver->IsVisible("btnRetry")) {
    Tap("btnRetry");
    TapOnceStill("rankEnter");
    driver->WaitFor("rankFriendPoint");
    Tap("rankFriendPoint");
    PlaysToTheResult("rank", false);
  }
  LeavesForTheHub();
}

void NewcomerHour::RunsTheArena() {
  OpensFromTheMap("Arena");
  // The legend's ticket that play earned puts the legend grade forward; the run is the plain one, free.
  driver->WaitUntil([&] { return driver->IsVisible("enter") || driver->IsVisible("legendEnter"); }, "the arena");
  // The grades stand in a centring list that opens on the legend's: the player steps back to the first one.
  const auto first = [] {
    const Handle<EnterArenaPopup> entry = Scenes::Find<EnterArenaPopup>();
    return entry && entry->curGradeID == 0;
  };
  for (int step = 0; step < 12 && !first(); ++step) {
    Tap("prevGrade");
    driver->Wait(0.5f);
  }
  TapOnceStill("enter");
  // The opening panel, then the drafts: the first three candidates of each offer dragged onto the places.
  driver->WaitFor("ArenaStarter/next");
  Tap("ArenaStarter/next");
  int lastOffer = -1;
  for (int draft = 0; draft < 3; ++draft) {
    driver->WaitUntil(
        [&] {
          const Ref<InGamePopupBox> box = Battle() ? Battle()->master->battleStatus->currentPopupBox : nullptr;
          return box && box->Type == "BigCardSelector" && box->ID != lastOffer && driver->IsVisible("candidates#3") &&
                 driver->IsVisible("btnConfirm");
        },
        "the draft");
    lastOffer = Battle()->master->battleStatus->currentPopupBox->ID;
    driver->Wait(1);
    for (int slot = 0; slot < 3; ++slot) {
      driver->Drag(Format("candidates#{0}", slot + 1), Format("areas#{0}", slot + 1));
      driver->Wait(0.3f);
    }
    if (draft == 0) Shot("arena-draft");
    Tap("btnConfirm");
  }
  driver->WaitUntil([] { return !Battle()->master->battleStatus->currentPopupBox; }, "the drafts to end");
  driver->Wait(2);
  PlayBattle(BestCombinationBot);
  // A won battle offers to go on; the run is stopped there and paid.
  if (driver->IsVisible("ArenaContinuePopup/go")) {
    Tap("ArenaContinuePopup/stop");
    Tap("YesNoPopupBox/yes");
  }
  ReadsTheResult("arena");
  LeavesForTheHub();
}

// The mural's event button opens its picture, whose quest leads to the painter on the map and the first hall.
void NewcomerHour::PaintsTheMural() {
  LeavesForTheHub();
  Tap("eventDungeonEventBtnImg");
  driver->WaitUntil([] { return bool(Scenes::Find<CardCollectDungeonEventPopup>()); }, "the mural");
  driver->Wait(1);
  Tap("questWay");
  driver->WaitUntil([] { return bool(Scenes::Find<DungeonEventPopup>()); }, "the painter");
  driver->Wait(0.5f);
  Tap("eventDungeons");
  TapOnceStill("eventDungeon");
  StartsAlone();
  PlaysToTheResult("mural");
  LeavesForTheHub();
}
