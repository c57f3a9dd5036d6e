// The first half hour: a newcomer given nothing plays with what the game gives.

#include "app/hub/main_menu.h"
#include "app/road/newcomer_hour.h"
#include "app/tutorial/tutorial_system.h"
#include "app/world_map/outpost_list.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info.h"
#include "battle/view/results/reward_popup.h"
#include "battle/view/scene/game_view.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "dev/lessons_by_touch.h"
#include "features/gacha/gacha_screens.h"
#include "features/meta/quests/diary_menu.h"
#include "features/meta/social/friends/friend_menu.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/modes/outpost/outpost_result.h"
#include "features/modes/story/story_open_noti.h"
#include "features/modes/story/training_ready.h"
#include "features/modes/story/training_result.h"
#include "features/shop/purchase_popups.h"
#include "platform/device/preferences.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"

namespace {

Handle<CardGachaGetView> Reveal() { return Scenes::Find<CardGachaGetView>(); }

// The list's first row, where the done ones come, has a reward to take.
bool FirstRowTakes(const std::string& list) {
  const Handle<Node> rows = Scenes::FindNode(list);
  if (!rows) return false;
  for (const Handle<Node>& row : rows->Children()) {
    if (!row->IsActiveInScene()) continue;
    const Handle<Node> take = row->FindDeep("rewardBtn");
    if (take) return take->IsActiveInScene() && take->Get<Button>() && take->Get<Button>()->IsInteractable();
  }
  return false;
}

bool TrainingIsUp() { return Scenes::Find<TrainingDungeonReady>() && Scenes::Find<TrainingDungeonReady>()->IsActive(); }

bool EntryIsUp() { return Scenes::Find<OutpostReady>() && Scenes::Find<OutpostReady>()->IsActive(); }

}  // namespace

void NewcomerHour::FirstHalfHour() {
  StartsAsAGuestAndSummonsTheFirstHero();
  TakesTheDaysGift();
  ClearsTheFirstChapterByTouch();
  PutsTheNewHeroInTheDeck();
  ClaimsTheQuestsRewards();
  ReadsTheMail();
  SummonsWithTheEarnedGems();
  PutsOnEquipment();
  BuysInTheShop();
  ProposesAFriend();
  BeginsTheSecondChapter();
  PlaysIntoTheThirdChapter();
  SetsARuneOnceTheyOpen();

  EXPECT_GE(GameSeconds(), 1800) << "half an hour of play";
  RecordProperty("firstHalfGameSeconds", static_cast<int>(GameSeconds()));
  RecordProperty("firstHalfStages", stagesCleared);
  RecordProperty("firstHalfDefeats", battlesLost);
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
  // A new hero beyond the deck's places brings the lesson of its place at once; a duplicate brings its pieces only.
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
    // The chapter's stars pay its rewards, the last of them a cloak: a dungeon won with fewer than three is played
    // again from its result.
    for (int replays = 0; Player()->GetModStarRecord("Outpost", dungeon) < 3; ++replays) {
      ASSERT_LT(replays, 3) << "three stars in the end";
      Tap("btnRetry");
      WinTheDungeonOnTheEntryScreen(false);
    }
    if (index + 1 < chapter->Dungeons.Count()) Tap("btnNext");
  }
  TakesTheChaptersClear(2);
}

// The chapter's clear on the map and the list with the next chapter, where a chapter that opens a book of the story
// library says so; then back to the hub.
void NewcomerHour::TakesTheChaptersClear(int nextChapter) {
  Tap("btnChapterClear");
  driver->WaitFor("UnlockWorldMapToken/victory");
  if (nextChapter == 2) Shot("chapter-clear");
  driver->WaitUntil([&] { return !driver->IsVisible("UnlockWorldMapToken/victory"); }, "the chapter's clear to end");
  driver->WaitFor(Format("chapter#{0}", nextChapter));
  driver->Wait(2);  // the map settles on the list, and what the clear opened is told
  if (Scenes::Find<StoryOpenNotiPopup>()) {
    if (!bookSeen) Shot("new-book");
    bookSeen = true;
    Tap("StoryOpenNotiPopup/close");
    driver->WaitUntil([] { return !Scenes::Find<StoryOpenNotiPopup>(); }, "the notice to close");
  }
  driver->Back();  // the chapter list, back to the hub
  driver->WaitUntil([] { return !Scenes::Find<OutpostList>(); }, "the chapter list to close");
  driver->Wait(1);
}

// From an entry screen that is up, the battle started alone and played to a win, retried after a loss; the result's
// pick claimed and its pop-ups read, to the result's ways on.
void NewcomerHour::WinTheDungeonOnTheEntryScreen(bool pictured) {
  for (int tries = 0;; ++tries) {
    ASSERT_LT(tries, 3) << "three defeats in a row";
    driver->WaitUntil(EntryIsUp, "the entry screen");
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
    // The moment of the win, pictured while its heroes still fly off the board: a text on its way out over the edge is
    // no fault there, so this picture alone is not held to the whole screen's rule; the result after it is.
    LiveGameTest::Shot("hour-battle-won");
  }
  driver->WaitUntil([] { return bool(Scenes::Find<OutpostResult>()); }, "the result");
  driver->WaitFor("btnJustClaim");
  driver->Wait(1);  // the multiplier rolls to its value
  if (pictured) Shot("result-pick");
  ClaimThePick();
  ReadOn([&] {
    // A new level may bring the shop's offer for it, which the newcomer looks at and closes.
    if (driver->IsVisible("ConditionalPackagePopup/close")) {
      if (!offerSeen) Shot("level-offer");
      offerSeen = true;
      driver->Tap("ConditionalPackagePopup/close");
      return false;
    }
    return driver->IsVisible("btnNext") || driver->IsVisible("btnChapterClear") || driver->IsVisible("btnMenu");
  });
}

// The diary's errands and feats that the first chapter finished, each claimed.
void NewcomerHour::ClaimsTheQuestsRewards() {
  const auto diary = [] { return MainMenu::Instance->diaryMenu.As<DiaryMenu>(); };
  Tap("diaryBtn");
  driver->WaitUntil([&] { return diary()->IsOpen(); }, "the diary");
  driver->Wait(1);
  Shot("diary");
  for (int claims = 0; FirstRowTakes("questList"); ++claims) {
    ASSERT_LT(claims, 10);
    const int gold = Player()->Gold;
    Tap("questList/rewardBtn");
    driver->WaitFor("RewardPopup/button");
    ReadOn([] { return true; });
    driver->Wait(1);
    EXPECT_GE(Player()->Gold, gold);
  }
  Tap("업적");
  driver->Wait(1);
  for (int claims = 0; FirstRowTakes("achieveList"); ++claims) {
    ASSERT_LT(claims, 10);
    Tap("achieveList/rewardBtn");
    driver->WaitFor("RewardPopup/button");
    ReadOn([] { return true; });
    driver->Wait(1);
  }
  Tap("backBtn");
  driver->WaitUntil([&] { return !diary()->IsOpen(); }, "the diary to shut");
  driver->Wait(1);
}

// The mail box: the welcome's gold and diamonds claimed, and the traveller's choice of gifts made.
void NewcomerHour::ReadsTheMail() {
  Tap("mail");
  driver->WaitFor("mailRow/claim");
  driver->Wait(1);
  Shot("mail");
  const int gold = Player()->Gold;
  Tap("mailRow/claim");
  driver->Wait(2);
  driver->Back();
  driver->Wait(1);
  EXPECT_EQ(Player()->Gold, gold + 10000) << "the welcome's gold";
  const int cash = Player()->Cash;
  Tap("mailRow/choose");
  driver->WaitFor("reward/pick");
  driver->Wait(1);
  // Diamonds twice, toward the hero summon.
  Tap("pick#2");
  Tap("pick#2");
  Shot("travellers-choice");
  Tap("claimChoice");
  Tap("yes");
  driver->WaitUntil([&] { return Player()->Cash == cash + 120; }, "the chosen diamonds");
  driver->Wait(2);
  driver->Back();  // the choice
  driver->Wait(1);
  driver->Back();  // the mail box
  driver->Wait(1);
  ExpectTheHubClear("the mail");
}

// A hero summon paid with the diamonds that the first hour earned: the start's, the diary's, and the mail's.
void NewcomerHour::SummonsWithTheEarnedGems() {
  constexpr int kHeroSummonPrice = 300;
  const int cash = Player()->Cash;
  ASSERT_GE(cash, kHeroSummonPrice) << "the diamonds earned pay for a hero";
  const int heroes = Player()->allCards.Count();
  Tap("summon");
  driver->WaitUntil([] { return bool(Scenes::Find<GachaMenu>()); }, "the summon menu");
  driver->Wait(1);
  Tap("heroSummon/button");
  driver->WaitUntil([] { return bool(Scenes::Find<GachaDetailMenu>()); }, "the summon's page");
  driver->Wait(1);
  Tap("single");
  Tap("yes");  // diamonds are spent after a question
  driver->WaitUntil([] { return Reveal() && !Reveal()->IsSummoning() && !Reveal()->Rows().Empty(); },
                    "the summon's card");
  driver->Wait(1.5f);
  Shot("second-summon");
  PlayRevealByTouch(*driver);
  EXPECT_EQ(Player()->Cash, cash - kHeroSummonPrice);
  EXPECT_TRUE(Player()->allCards.Count() > heroes || Player()->allCards.Any([](const Ref<CardInfo>& card) {
    return card->HeroPiece > 0;
  })) << "a hero joined, or its pieces did";
  driver->Wait(1);
  driver->Back();  // the summon's page
  driver->Wait(1);
  driver->Back();  // the summon menu
  driver->Wait(1);
  ExpectTheHubClear("the summon");
}

// The shop's daily gift, free once a day.
void NewcomerHour::BuysInTheShop() {
  Tap("shop");
  driver->WaitFor("ShopMenu/dailyGift/buy");
  driver->Wait(1);
  Shot("shop");
  Tap("dailyGift/buy");
  driver->WaitUntil([] { return Scenes::Find<ShopBuyPopup>() || Scenes::Find<RewardPopUp>(); }, "the gift");
  if (Scenes::Find<ShopBuyPopup>()) Tap("ShopBuyPopup/yes");
  ReadOn([] { return !Scenes::Find<RewardPopUp>(); });
  driver->WaitUntil([] { return Player()->DailyShopHistory.Count() == 1; }, "the gift noted");
  driver->Back();
  driver->Wait(1);
  ExpectTheHubClear("the shop");
}

// A player of the server's own found by name in the friends' page and asked to be a friend.
void NewcomerHour::ProposesAFriend() {
  Tap("mail");
  Tap("friendsTab");
  driver->WaitFor("friendsPage/search");
  Tap("friendsPage/search");
  Tap("nameInput");
  driver->Type("tamsin");
  driver->Enter();
  driver->WaitFor("found/ask");
  driver->Wait(1);
  Shot("friend-search");
  Tap("found/ask");
  driver->WaitUntil(
      [&] {
        return !Scenes::Find<SearchMenu>()->searchList->GetAllItems<UIListItemGuest>()[0]->reqBtn->IsInteractable();
      },
      "the request sent");
  driver->Wait(1);
  driver->Back();
  driver->Wait(1);
  driver->Back();
  driver->Wait(1);
  ExpectTheHubClear("the friends");
}

// The second chapter from the map's list, with the training on its road, won battle after battle to its clear.
void NewcomerHour::BeginsTheSecondChapter() {
  EXPECT_TRUE(PlaysTheChapter(2)) << "the whole chapter";
  Shot("second-chapter-won");
  TakesTheChaptersClear(3);
  EXPECT_TRUE(bookSeen) << "the second chapter opens a book of the story library";
  ExpectTheHubClear("the second chapter");
}

// From the map's list, the chapter's battles won one after the other while the stamina pays for the next; a training
// on the way is played. Whether the chapter was played to its end, on whose result it stands.
bool NewcomerHour::PlaysTheChapter(int number) {
  const Ref<MasterOutpost> chapter = MasterTable::Instance().MasterOutpost[number - 1];
  const auto price = [](int dungeon) { return MasterTable::Instance().MasterOutpostDungeon[dungeon]->Stamina; };
  const auto first =
      chapter->Dungeons.FindIndex([](int dungeon) { return Player()->GetModStarRecord("Outpost", dungeon) < 1; });
  OpenChapter(number);
  if (number == 2) Shot("second-chapter");
  Tap(Format("OutpostDungeonToken{0}/btn", std::max(first, 0)));
  driver->WaitUntil([] { return TrainingIsUp() || EntryIsUp(); }, "the first entry");
  driver->Wait(1);  // the chosen screen has come in, over what stood before
  for (int index = std::max(first, 0); index < chapter->Dungeons.Count();) {
    if (TrainingIsUp()) {
      PlaysTheTrainingOnTheWay();
      continue;
    }
    SCOPED_TRACE(Format("dungeon {0}", chapter->Dungeons[index]));
    WinTheDungeonOnTheEntryScreen(false);
    EXPECT_GE(Player()->GetModStarRecord("Outpost", chapter->Dungeons[index]), 1);
    ++stagesCleared;
    if (++index == chapter->Dungeons.Count()) return true;
    if (Player()->CurStamina() < price(chapter->Dungeons[index])) return false;
    Tap("btnNext");
    driver->WaitUntil([] { return !Battle() && (TrainingIsUp() || EntryIsUp()); }, "the next entry");
    driver->Wait(1);
  }
  return true;
}

// A training lesson of the chapter's road, which teaches a combination by a battle of its own: won, its first clear
// paid, and on to the next dungeon.
void NewcomerHour::PlaysTheTrainingOnTheWay() {
  driver->Wait(1);  // its goals are read
  Shot("training");
  const int gold = Player()->Gold;
  Tap("start");
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->master->battleStatus->Clear) << PlayedBattle();
  driver->WaitUntil([] { return bool(Scenes::Find<TrainingDungeonResult>()); }, "the training's result");
  // The buttons stand under the first clear's rewards, which are read and closed first.
  ReadOn([&] { return driver->IsVisible("btnNext") && !Scenes::Find<RewardPopUp>(); });
  EXPECT_GT(Player()->Gold, gold) << "the first clear's gold";
  Tap("btnNext");
  driver->WaitUntil([] { return EntryIsUp() && !Battle(); }, "the next dungeon's entry");
}

// The third chapter and on, battle after battle while the stamina pays for them, which brings the level where runes
// open.
void NewcomerHour::PlaysIntoTheThirdChapter() {
  for (int number = 3; number <= 4; ++number) {
    const int firstDungeon = MasterTable::Instance().MasterOutpost[number - 1]->Dungeons[0];
    if (Player()->CurStamina() < MasterTable::Instance().MasterOutpostDungeon[firstDungeon]->Stamina) break;
    const bool whole = PlaysTheChapter(number);
    if (!whole) {
      Tap("btnMenu");  // out of stamina before the chapter's end
      driver->WaitFor("OutpostList");
      driver->Wait(1);
      driver->Back();
      driver->WaitUntil([] { return !Scenes::Find<OutpostList>(); }, "the chapter list to close");
      break;
    }
    TakesTheChaptersClear(number + 1);
  }
  EXPECT_GE(stagesCleared, 13) << "into the third chapter";
  Shot("hub-after-the-campaign");
  ExpectTheHubClear("the third chapter");
}
