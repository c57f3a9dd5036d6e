#include "app/hub/home/card_on_table.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_props.h"
#include "app/hub/main_menu.h"
#include "app/road/lesson_road.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "data/master/master_card.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "dev/lessons_by_touch.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/meta/quests/day_progress_quest_popup.h"
#include "features/meta/quests/diary_menu.h"
#include "platform/device/preferences.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/widgets/video_player.h"
#include "ui/framework/parts/slide_panel.h"

// A player with more heroes than places, on a device that has not been shown it, is led from the hub to the deck
// editor and the place that the new hero can take; only that card of the line-up takes a touch.
TEST_F(LessonRoad, ANewHeroBeyondThePlacesIsLedToItsPlaceOnTheTable) {
  FirstStart();
  const std::string player = Player()->objectId;
  Quit();
  ForgetOnTheDevice("TutorialDone_UseCard");
  // A second water knight, as a chapter's reward would have brought it.
  GiveHero(player, {{"objectId", "seededKeel"}, {"ID", 5000}, {"MasterCardID", 36}, {"Level", 1}});
  Launch();
  WaitForHub();
  driver->WaitUntil([] { return Shows("UseCard"); }, "the lesson of the new hero's place");
  WaitForLesson("homeBtn");
  ExpectCovered("mapBtn");
  Tap("homeBtn");
  WaitForLesson("editDeck");
  Shot("lesson-edit-deck");
  Tap("editDeck");
  // A film of the table's page comes first, marking the places of its jobs in turn while it runs.
  driver->WaitUntil([] { return TutorialSystem::Instance->videoPlayer->IsPlaying(); }, "the lesson's film");
  driver->WaitUntil(
      [] {
        return MainCardTable::Instance->GetAllCards().Any(
            [](const Handle<CardOnTable>& card) { return card->highlight && card->highlight->IsActive(); });
      },
      "the film to mark the places of a job");
  Shot("lesson-film");
  ExpectCovered("DeckEditor/book");
  ReadFilmByTouch(*driver);
  driver->WaitUntil([] { return MainCardTable::Instance->forceCardClick; }, "the place to be pointed at");
  driver->Wait(2);
  Shot("lesson-place");
  const List<Handle<CardOnTable>> touchable = TouchableCards();
  ASSERT_EQ(touchable.Count(), 1) << "one card of the line-up takes a touch";
  EXPECT_EQ(touchable[0]->cardIndex, 9) << "the water knights' place";
  EXPECT_EQ(MainCardTable::Instance->dragCard->selected, 2) << "on the page of the sword jobs";
  const Vec3 seen = MainCardTable::Instance->cam->WorldToViewport(touchable[0]->GetNode()->WorldPosition());
  EXPECT_TRUE(seen.x > 0 && seen.x < 1) << "the card is in view: " << seen.x;
  TouchTableCard(*driver, touchable[0]->GetNode());
  driver->WaitUntil([] { return Scenes::Find<CardMenu>() && !TutorialSystem::IsAnyShowing(); }, "the card menu");
  EXPECT_EQ(Scenes::Find<CardMenu>()->cardIndex, 9);
  EXPECT_EQ(Preferences::GetInt("TutorialDone_UseCard"), 1);
}

// A first legend put into the deck, on a device that has not been shown it, brings the lesson that makes it the hero
// shown to others; only that button takes a touch.
TEST_F(LessonRoad, AFirstLegendInTheDeckIsMadeTheHeroShownToOthers) {
  constexpr int kTakeru = 37;  // a water warrior of the legends' tier
  constexpr int kTakeruID = 5001;
  constexpr int kWaterWarriors = 10;
  FirstStart();
  const std::string player = Player()->objectId;
  Quit();
  ForgetOnTheDevice("TutorialDone_SetLegendCardRep");
  GiveHero(player, {{"objectId", "seededTakeru"}, {"ID", kTakeruID}, {"MasterCardID", kTakeru}, {"Level", 1}});
  Launch();
  WaitForHub();
  OpenTheDeckEditor();
  const Handle<CardOnTable> place = MainCardTable::Instance->GetAllCards().Find(
      [&](const Handle<CardOnTable>& card) { return card->cardIndex == kWaterWarriors; });
  ASSERT_TRUE(place);
  TouchTableCard(*driver, place->GetNode());
  const auto menu = [] { return Scenes::Find<CardMenu>(); };
  driver->WaitUntil([&] { return menu() && !menu()->cardPopList->IsOpening(); }, "the card menu");
  driver->Wait(0.5f);
  for (const auto& row : menu()->cardPopList->GetAllItems<UIListItemCardMenuItem>()) {
    if (row->GetData()->ID == kTakeruID) Tap(row->GetNode()->Name());
  }
  driver->WaitUntil([&] { return menu()->SelectedCard() && menu()->SelectedCard()->ID == kTakeruID; }, "the legend");
  driver->Wait(0.5f);
  EXPECT_FALSE(Shows("SetLegendCardRep")) << "not before it is in the deck";
  Tap("startingMember");
  driver->WaitUntil([] { return Shows("SetLegendCardRep"); }, "the legend's lesson");
  WaitForLesson("repCard");
  Shot("lesson-legend");
  ExpectCovered("CardMenu/close");
  Tap("repCard");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  driver->WaitUntil([] { return Player()->RepresentCardID == kTakeruID; }, "the hero shown to others");
  EXPECT_EQ(Preferences::GetInt("TutorialDone_SetLegendCardRep"), 1);
}

// The company's orders end with a myth hero, and the myth trail brings the first: its last milestone lets the player
// pick one, who takes the empty throne of the deck; the order's reward taken, the myth hero's lesson leads to it.
TEST_F(LessonRoad, AMythHeroFromTheTrailFinishesItsOrderAndIsLedToItsPlaceOnTheTableAndPaysItsMarkOnce) {
  constexpr int kMythOrder = 561;
  FirstStart();
  // What play would have earned: the company's four first orders done, and every errand of the trail's days and its
  // first two milestones taken.
  SeedPlayer([](Dict& profile) {
    // The first start marks the later lessons played, for the roads that do not play them: this one is to come.
    List<Value> marks = profile["EasterEggRewardHistory"].AsList();
    profile.Set("EasterEggRewardHistory",
                marks.Where([](const Value& mark) { return mark.ToString() != "MythCardTutorial"; }));
    List<int> finished = Util::ConvertBitArray(profile["FinishedQuestHistory"].ToString());
    finished.AddRange({20, 21, 22, 23});
    profile.Set("FinishedQuestHistory", Util::MakeBitArray(finished));
    List<Value> running = profile["CurQuests"].AsList();
    profile.Set("CurQuests", running.Where([](const Value& quest) { return quest["MasterQuestID"].To<int>() < 20; }));
    Dict trail = profile["MythQuest"].AsMap();
    trail.Set("RewardedHistory", Util::MakeBitArray({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    profile.Set("MythQuest", trail);
  });
  Launch();
  WaitForHub();
  const auto order = [] {
    return Player()->CurQuests.Find([](const Ref<UserQuestInfo>& quest) { return quest->MasterQuestID == kMythOrder; });
  };
  ASSERT_TRUE(order()) << "the order follows the four";
  EXPECT_EQ(order()->Count, 0);

  Tap("passMenuBtn");
  driver->Wait(1);
  Tap("mythTrailRow");
  driver->WaitUntil([] { return bool(Scenes::Find<DayProgressQuestPopup>()); }, "the myth trail");
  driver->Wait(1);
  Tap("DayProgressQuestPopup/selectMythReward/button");
  driver->WaitUntil([] { return bool(Scenes::Find<MythCardSelector>()); }, "the myth hero's pick");
  driver->Wait(1.5f);
  driver->Drag("myth54", "candidate");  // the trail's own, swiped to the middle
  driver->Wait(1);
  ASSERT_TRUE(Scenes::Find<MythCardSelector>()->curSelected);
  ASSERT_EQ(Scenes::Find<MythCardSelector>()->curSelected->GetData()->ID, 54);
  Shot("lesson-myth-pick");
  Tap("take");
  Tap("\"Yes\"");
  driver->WaitFor("CardGetView/cardButton");
  driver->WaitUntil(TheNewCardHasLanded, "the myth hero to land");
  Tap("CardGetView/cardButton");  // turns it over
  driver->WaitFor("CardGetView/close");
  driver->Wait(1);
  Shot("lesson-myth-hero");
  Tap("CardGetView/close");
  ReadOn([] { return Player()->MythQuest->Done; });
  const Ref<CardInfo> myth =
      Player()->allCards.Find([](const Ref<CardInfo>& card) { return card->tier() == MYTH_TIER; });
  ASSERT_TRUE(myth) << "the trail's myth hero";
  EXPECT_EQ(Player()->BattleSetting[0]->MythCard, myth->ID) << "on the deck's throne";
  driver->WaitUntil([&] { return order() && order()->Count == 1; }, "the order done");
  EXPECT_FALSE(Shows("MythCard")) << "not before the order's reward";
  driver->Back();  // the trail, back to the passes' drawer
  driver->WaitUntil([] { return !Scenes::Find<DayProgressQuestPopup>(); }, "the trail to close");
  driver->Wait(0.6f);
  Tap("backBtn");
  driver->WaitUntil([] { return !MainMenu::Instance->passMenu->slider->IsOpen(); }, "the passes to shut");
  driver->Wait(0.6f);
  Tap("diaryBtn");
  driver->WaitUntil([] { return MainMenu::Instance->diaryMenu.As<DiaryMenu>()->IsOpen(); }, "the diary");
  driver->Wait(0.6f);

  // Done orders come first: each is taken until the myth hero's is.
  Shot("lesson-myth-order");
  const auto finished = [] { return MasterTable::Instance().MasterQuest[kMythOrder]->IsFinished(Player()); };
  for (int claims = 0; !finished(); ++claims) {
    ASSERT_LT(claims, 4) << "the order is listed as done";
    Tap("questList/rewardBtn");
    driver->WaitFor("RewardPopup/button");
    ReadOn([] { return true; });
  }
  Tap("backBtn");
  driver->WaitUntil([] { return !MainMenu::Instance->diaryMenu.As<DiaryMenu>()->IsOpen(); }, "the diary to shut");
  driver->WaitUntil([] { return Shows("MythCard"); }, "the myth card's lesson");
  WaitForLesson("homeBtn");
  ExpectCovered("mapBtn");
  Tap("homeBtn");
  WaitForLesson("editDeck");
  Tap("editDeck");
  driver->WaitUntil([] { return MainCardTable::Instance->forceCardClick; }, "the myth card to be pointed at");
  driver->Wait(2);
  Shot("lesson-myth-card");
  const List<Handle<CardOnTable>> touchable = TouchableCards();
  ASSERT_EQ(touchable.Count(), 1) << "one card of the line-up takes a touch";
  EXPECT_EQ(touchable[0]->cardIndex, CardOnTable::kMythSlot);
  const int cash = Player()->Cash;
  TouchTableCard(*driver, touchable[0]->GetNode());
  driver->WaitUntil([] { return bool(Scenes::Find<MythCardMenu>()); }, "the myth card's screen");
  driver->WaitFor("RewardPopup/button");
  Shot("lesson-myth-card-reward");
  Tap("RewardPopup/button");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  EXPECT_TRUE(Player()->EasterEggRewardHistory.Contains("MythCardTutorial"));
  EXPECT_EQ(Player()->Cash, cash + 50) << "the mark's reward";
  EXPECT_TRUE(Scenes::Find<MythCardMenu>()) << "on the myth card's screen";

  Quit();
  Launch();
  WaitForHub();
  driver->Wait(3);
  EXPECT_FALSE(TutorialSystem::IsAnyShowing()) << "played once";
}

// A myth card that came while a new hero still waited for its place: the hero's lesson comes first, and once its
// screens are closed back to the home, the myth card's lesson starts from the home itself, without the way there.
TEST_F(LessonRoad, AMythCardDueOnTheHomeIsShownFromTheHomeAfterTheNewHerosLesson) {
  constexpr int kAurelID = 5002;
  FirstStart();
  const std::string player = Player()->objectId;
  Quit();
  ForgetOnTheDevice("TutorialDone_UseCard");
  GiveHero(player, {{"objectId", "seededKeel"}, {"ID", 5000}, {"MasterCardID", 36}, {"Level", 1}});
  GiveHero(player, {{"objectId", "seededAurel"}, {"ID", kAurelID}, {"MasterCardID", 54}, {"Level", 1}});
  SeedMythCardDue(kAurelID);
  Launch();
  WaitForHub();
  driver->WaitUntil([] { return Shows("UseCard"); }, "the new hero's lesson first");
  TapLesson("homeBtn");
  TapLesson("editDeck");
  ReadFilmByTouch(*driver);
  driver->WaitUntil([] { return MainCardTable::Instance->forceCardClick; }, "the new hero's place");
  const Handle<CardOnTable> place =
      MainCardTable::Instance->GetAllCards().Find([](const Handle<CardOnTable>& card) { return card->interactable; });
  ASSERT_TRUE(place);
  TouchTableCard(*driver, place->GetNode());
  driver->WaitUntil([] { return Scenes::Find<CardMenu>() && !TutorialSystem::IsAnyShowing(); }, "the card menu");
  driver->Wait(1);
  Tap("CardMenu/close");
  driver->WaitUntil([] { return !Scenes::Find<CardMenu>(); }, "the card menu to close");
  driver->Wait(1);
  EXPECT_FALSE(TutorialSystem::IsAnyShowing()) << "not over the deck editor";
  driver->Back();  // the deck editor, back to the home

  driver->WaitUntil([] { return Shows("MythCard_Home"); }, "the myth card's lesson from the home");
  WaitForLesson("editDeck");
  Shot("lesson-myth-card-home");
  ExpectCovered("mapBtn");
  Tap("editDeck");
  driver->WaitUntil([] { return MainCardTable::Instance->forceCardClick; }, "the myth card to be pointed at");
  const Handle<CardOnTable> myth =
      MainCardTable::Instance->GetAllCards().Find([](const Handle<CardOnTable>& card) { return card->interactable; });
  ASSERT_TRUE(myth);
  EXPECT_EQ(myth->cardIndex, CardOnTable::kMythSlot);
  TouchTableCard(*driver, myth->GetNode());
  driver->WaitUntil([] { return bool(Scenes::Find<MythCardMenu>()); }, "the myth card's screen");
  driver->WaitFor("RewardPopup/button");
  Tap("RewardPopup/button");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  EXPECT_TRUE(Player()->EasterEggRewardHistory.Contains("MythCardTutorial"));
}
