// The first half hour: a newcomer given nothing plays with what the game gives.

#include "app/hub/main_menu.h"
#include "app/road/newcomer_hour.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info.h"
#include "battle/view/scene/game_view.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "dev/lessons_by_touch.h"
#include "features/gacha/gacha_screens.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/modes/outpost/outpost_result.h"
#include "platform/device/preferences.h"
#include "platform/scene/scene.h"

namespace {

Handle<CardGachaGetView> Reveal() { return Scenes::Find<CardGachaGetView>(); }

}  // namespace

void NewcomerHour::FirstHalfHour() {
  StartsAsAGuestAndSummonsTheFirstHero();
  TakesTheDaysGift();
  ClearsTheFirstChapterByTouch();
  RecordProperty("firstHalfGameSeconds", static_cast<int>(GameSeconds()));
}

// From the title as a guest: the first lesson's battle, the name, and the first summon that the lessons lead to, with
// the day's free hero revealed card by card.
void NewcomerHour::StartsAsAGuestAndSummonsTheFirstHero() {
  Launch();
  driver->WaitFor("allButton");
  driver->Wait(2);  // a newcomer looks at the title before the first touch
  Shot("title");
  Tap("allButton");
  Tap("start");
  Tap("guest");
  PlayIntroLesson();
  NameTheNewcomer();
  EXPECT_EQ(Preferences::GetInt("TutorialDone_Intro"), 1);
  WaitForLesson("summon");
  Shot("lesson-summon");
  const int heroes = Player()->allCards.Count();
  TapLesson("summon");
  TapLesson("heroSummon");
  TapLesson("free");
  driver->WaitUntil([] { return Reveal() && !Reveal()->IsSummoning() && !Reveal()->Rows().Empty(); },
                    "the first summon's cards");
  driver->Wait(1.5f);
  Shot("first-summon");
  PlayRevealByTouch(*driver);
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the summon lesson's end");
  EXPECT_TRUE(Player()->EasterEggRewardHistory.Contains("Tutorial_Gacha9"));
  EXPECT_TRUE(Player()->allCards.Count() > heroes || Player()->allCards.Any([](const Ref<CardInfo>& card) {
    return card->HeroPiece > 0;
  })) << "the free hero joined, or its pieces did";
  driver->Wait(1);
  driver->Back();  // the summon's page
  driver->Wait(1);
  driver->Back();  // the summon menu
  PlayUseCardLessonByTouch(*driver);
}

// The calendar that greets the first day: its gift taken, and the notices after it read.
void NewcomerHour::TakesTheDaysGift() {
  const int gold = Player()->Gold;
  driver->WaitFor("takeBtn");
  driver->Wait(1);
  Shot("days-gift");
  TakeTheDaysGift();
  EXPECT_GT(Player()->Gold, gold) << "the first day's gift";
  ExpectTheHubClear("the day's gift");
}

// The campaign's first chapter, each battle played by dragging the cards as the first battle's lesson taught; a lost
// battle is retried from its defeat box.
void NewcomerHour::ClearsTheFirstChapterByTouch() {
  const Ref<MasterOutpost> chapter = MasterTable::Instance().MasterOutpost[0];
  OpenChapter(1);
  Shot("first-chapter");
  Tap("OutpostDungeonToken0/btn");
  for (int index = 0; index < chapter->Dungeons.Count(); ++index) {
    const int dungeon = chapter->Dungeons[index];
    SCOPED_TRACE(Format("dungeon {0}", dungeon));
    if (index == 0) {
      EXPECT_FALSE(LessonShows("FirstOutpost0")) << "the battle's lesson waits for the battle";
      EXPECT_EQ(Preferences::GetInt("TutorialDone_FirstOutpost0"), 0) << "and is not played yet";
    }
    WinTheDungeonOnTheEntryScreen(index == 0);
    EXPECT_GE(Player()->GetModStarRecord("Outpost", dungeon), 1);
    if (index == 0) EXPECT_EQ(Preferences::GetInt("TutorialDone_FirstOutpost0"), 1) << "taught in the first battle";
    ++stagesCleared;
    if (index + 1 < chapter->Dungeons.Count()) Tap("btnNext");
  }
  Tap("btnChapterClear");
  driver->WaitFor("UnlockWorldMapToken/victory");
  Shot("chapter-clear");
  driver->WaitUntil([&] { return !driver->IsVisible("UnlockWorldMapToken/victory"); }, "the chapter's clear to end");
  driver->WaitFor("chapter#2");
  driver->Wait(1);
}

// From an entry screen that is up, the battle started alone and played to a win, retried after a loss; the result's
// pick claimed and its pop-ups read, to the result's ways on.
void NewcomerHour::WinTheDungeonOnTheEntryScreen(bool pictured) {
  for (int tries = 0;; ++tries) {
    ASSERT_LT(tries, 3) << "three defeats in a row";
    driver->WaitUntil([] { return Scenes::Find<OutpostReady>() && Scenes::Find<OutpostReady>()->IsActive(); },
                      "the entry screen");
    if (pictured && tries == 0) Shot("entry");
    Tap("helper#1");
    Tap("start");
    stopWhen = [&] { return driver->IsVisible("retryBtn"); };
    PlayBattle(BestCombinationBot);
    stopWhen = nullptr;
    if (Battle()->master->battleStatus->IsOver) break;
    ASSERT_TRUE(driver->IsVisible("retryBtn")) << PlayedBattle();
    ++battlesLost;
    Shot("defeat");
    Tap("retryBtn");
  }
  if (pictured) {
    driver->Wait(1);
    Shot("battle-won");
  }
  driver->WaitUntil([] { return bool(Scenes::Find<OutpostResult>()); }, "the result");
  driver->WaitFor("btnJustClaim");
  driver->Wait(1);  // the multiplier rolls to its value
  if (pictured) Shot("result-pick");
  ClaimThePick();
  ReadOn([&] {
    return driver->IsVisible("btnNext") || driver->IsVisible("btnChapterClear") || driver->IsVisible("btnMenu");
  });
}
