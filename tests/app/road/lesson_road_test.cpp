#include "app/road/lesson_road.h"
#include "app/hub/main_menu.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "battle/view/help/combination_help.h"
#include "battle/view/scene/game_view.h"
#include "core/local_text.h"
#include "core/services/game_settings.h"
#include "data/player/user_info.h"
#include "dev/lessons_by_touch.h"
#include "platform/device/preferences.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"

// The first lesson keeps no place of its own: killed in the middle, it starts over from its first text at the next
// start, and once played to its end it never shows again.
TEST_F(LessonRoad, AKilledFirstLessonStartsOverAndAFinishedOneNeverShowsAgain) {
  Launch();
  Tap("allButton");
  Tap("start");
  Tap("guest");
  driver->WaitUntil([] { return Shows("Intro"); }, "the first lesson");
  driver->Wait(3);
  Tap("blocker");  // past its first text
  driver->Wait(2);
  EXPECT_NE(TutorialSystem::Instance->text->GetText(), ClientUtil::GetLocalStr("TUTORIAL_INTRO_WELCOME"));
  Quit();
  EXPECT_FALSE(Preferences::HasKey("TutorialDone_Intro"));

  Launch();
  EnterAgain();
  driver->WaitUntil([] { return Shows("Intro") && TutorialSystem::Instance->text->IsActiveInScene(); },
                    "the lesson again");
  EXPECT_EQ(TutorialSystem::Instance->text->GetText(), ClientUtil::GetLocalStr("TUTORIAL_INTRO_WELCOME"))
      << "from its first text";
  PlayIntroLesson();
  NameTheNewcomer();
  EXPECT_EQ(Preferences::GetInt("TutorialDone_Intro"), 1);

  Launch();
  WaitForHub();
  driver->Wait(3);
  EXPECT_FALSE(Shows("Intro"));
  EXPECT_FALSE(Shows("IntroEnd"));
  EXPECT_EQ(Preferences::GetInt("TutorialDone_Intro"), 1);
}

// On a device that has played the intro battle before, a newcomer may skip it: the battle's skip button ends the
// battle and the lesson at once, which counts as played, and the game goes on to the name.
TEST_F(LessonRoad, ADeviceThatPlayedTheIntroBattleOffersItsSkip) {
  Launch();  // the device's first start, which sets up its preferences
  driver->WaitFor("allButton");
  Quit();
  Preferences::Reload();
  Preferences::SetInt("CanIntroBattleSkip", 1);  // kept by the device through a change of player
  Preferences::Save();
  Launch();
  Tap("allButton");
  Tap("start");
  Tap("guest");
  driver->WaitUntil([] { return Shows("Intro"); }, "the first lesson");
  for (int text = 0; text < 2; ++text) {
    driver->Wait(3);
    Tap("blocker");
  }
  driver->WaitFor("introSkip");
  driver->WaitFor("attackArea");  // the intro battle behind it
  // The skip stands clear of the lesson's words, even of four lines at the intro's highest place.
  TutorialSystem& runner = *TutorialSystem::Instance;
  const std::string shown = runner.text->GetText();
  runner.text->SetText("One line of words\nand a second\nand a third\nand a fourth");
  driver->Wait(0.2f);
  const Handle<Node> root = runner.GetNode();
  EXPECT_FALSE(runner.introSkip->Get<Widget>()->BoundsIn(root).Overlaps(
      runner.text->GetNode()->GetInChildren<Plate>()->BoundsIn(root)));
  runner.text->SetText(shown);
  Shot("lesson-intro-skip");
  Tap("introSkip");
  driver->WaitUntil([] { return Shows("IntroEnd"); }, "the skip's end of the lesson");
  driver->WaitUntil(
      [&] {
        if (driver->IsVisible("nameInput")) return true;
        if (driver->IsVisible("blocker")) Tap("blocker");  // past its last words
        driver->Wait(1);
        return false;
      },
      "the name");
  EXPECT_FALSE(Battle()) << "the intro battle is over";
  EXPECT_EQ(Preferences::GetInt("TutorialDone_Intro"), 1);
  NameTheNewcomer();
  EXPECT_FALSE(Shows("Intro"));
}

// From the title a newcomer is led by each lesson in turn, and each takes only the touch it asks for: the intro battle;
// killed before the name, the way to the training grounds; the first summon, with the day's free hero; the first
// outpost battle's swap, combination, target and attack, which a battle resumed after a kill does not play again.
TEST_F(LessonRoad, ANewcomerIsLedThroughTheIntroTheFirstSummonAndTheFirstOutpostBattleEachLessonTakingOnlyItsTouch) {
  Launch();
  Tap("allButton");
  Tap("start");
  Tap("guest");
  // After the taught attack the battle is the player's to its end: the lesson closes it only once it is won.
  Ref<GameMaster> intro;
  PlayIntroLessonByTouch(*driver, [&](const std::string& name) {
    if (name == "lesson-attack") intro = Scenes::Find<GameView>()->master;
    // The last line of the lesson leaves the monsters to the player's first strike, whose numbers rise where it stood.
    if (name == "lesson-free-strike") {
      Shot(name);
      EXPECT_FALSE(TutorialSystem::Instance->text->IsActiveInScene());
    }
  });
  ASSERT_TRUE(intro);
  EXPECT_TRUE(intro->battleStatus->IsOver);
  EXPECT_GT(intro->User()->currentHP, 0);
  EXPECT_FALSE(Scenes::Find<GameView>());
  driver->WaitFor("nameInput");
  Quit();
  EXPECT_EQ(Preferences::GetInt("TutorialDone_Intro"), 1);

  // The intro stays played; the game points the way to the training grounds, and the map is all it lets through.
  Launch();
  EnterAgain();
  driver->WaitUntil([] { return Shows("GoFirstTrainingDungeon"); }, "the way to the training grounds");
  EXPECT_FALSE(Shows("Intro"));
  WaitForLesson("mapBtn");
  Shot("lesson-map");
  ExpectCovered("summon");
  Tap("mapBtn");
  driver->Wait(2);
  TouchWorldMapButton(*driver, "OutpostList");
  driver->WaitUntil([] { return !Shows("GoFirstTrainingDungeon"); }, "the lesson to take the map's touch");
  // The touch on the token opens the outposts, as the token's own touch does; the newcomer leaves them for now.
  driver->WaitUntil(
      [] { return MainMenu::Instance->GetPopupCount() > 0 && MainMenu::Instance->CheckTopPopupName("OutpostList"); },
      "the outposts the lesson's touch opens");
  driver->WaitUntil(
      [&] {
        if (TutorialSystem::IsAnyShowing()) return true;
        if (MainMenu::Instance->GetPopupCount() > 0) driver->Back();
        driver->Wait(0.5f);
        return false;
      },
      "the next lesson, once the screens the map opened are closed");

  // The first summon: only the summon circle takes a touch, then the hero summon, then its free draw.
  WaitForLesson("summon");
  Shot("lesson-summon");
  ExpectCovered("homeBtn");
  const int cards = Player()->allCards.Count();
  PlayFirstLessonsByTouch(*driver);
  EXPECT_TRUE(Player()->EasterEggRewardHistory.Contains("Tutorial_Gacha9"));
  // The free hero is a new one, and the lesson that gives it a place on the table follows.
  EXPECT_EQ(Player()->allCards.Count(), cards + 1);
  EXPECT_EQ(Preferences::GetInt("TutorialDone_UseCard"), 1);
  EXPECT_FALSE(TutorialSystem::IsAnyShowing());
  // The name is asked once the lessons that follow one another are through.
  driver->WaitFor("nameInput");
  NameTheNewcomer();
  TakeTheDaysGift();

  // The first outpost battle: a swap, then the combination, a target and the attack, each alone.
  OpenChapter(1);
  Tap("OutpostDungeonToken0/btn");
  Tap("helper#1");
  Tap("start");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle screen");
  WaitForTheCover();
  driver->WaitUntil([] { return Shows("FirstOutpost0"); }, "the first battle's lesson");
  EXPECT_FALSE(Shows("BattleSpeed")) << "one lesson at a time";
  PlayFirstOutpostLesson(LessonSwap::Barren);
  EXPECT_EQ(Preferences::GetInt("TutorialDone_FirstOutpost0"), 1);
  const std::string seed = Battle()->master->battleStatus->BattleSeedID;
  Quit();

  // Killed in the battle after the lesson: the battle resumes where it stood, without a lesson, and is played out.
  Launch();
  WaitForHub();
  Tap("resumeBattle/yes");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle again");
  EXPECT_EQ(Battle()->master->battleStatus->BattleSeedID, seed);
  WaitForTheCover();
  driver->Wait(2);
  EXPECT_FALSE(TutorialSystem::IsAnyShowing());

  // The battle's "?" opens the help of the combinations, which steps through the jobs and the elements.
  Tap("helpBtn");
  driver->WaitUntil([] { return bool(Scenes::Find<HelpWindow>()); }, "the combination help");
  driver->Wait(1);
  Shot("combination-help");
  const auto shownElement = [] { return Scenes::Find<HelpWindow>()->elemental->comboName->GetText(); };
  const std::string firstElement = shownElement();
  Tap("\"Next element\"");
  Tap("\"Next element\"");
  EXPECT_NE(shownElement(), firstElement);
  Tap("\"Next job\"");
  Shot("combination-help-next");
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<HelpWindow>(); }, "the help to close");
  PlayBattle(BestCombinationBot);
  EXPECT_TRUE(Battle()->master->battleStatus->IsOver) << PlayedBattle();

  PlayThePickLesson();
}

// On a device that has not sped a battle up, an early outpost battle lifts the speed switch above its cover and takes
// only a touch on it; the faster speed is the battle's, and the lesson is not offered again.
TEST_F(LessonRoad, TheSpeedSwitchIsTaughtInAnEarlyBattleAndTakesItsTouchAlone) {
  FirstStart();
  Quit();
  ForgetOnTheDevice("BattleSpeed");
  Launch();
  WaitForHub();
  const float speed = GameSettings::GameSpeed;

  OpenChapter(1);
  Tap("OutpostDungeonToken0/btn");
  Tap("helper#1");
  Tap("start");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle screen");
  WaitForTheCover();
  driver->WaitUntil([] { return Shows("BattleSpeed"); }, "the speed lesson");
  WaitForLesson("speed");
  Shot("lesson-speed");
  ExpectCovered("used");
  Tap("speed");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  EXPECT_GT(GameSettings::GameSpeed, speed);
  EXPECT_EQ(Preferences::GetInt("BattleSpeed"), 1);
  PlayBattle(BestCombinationBot);
  EXPECT_TRUE(Battle()->master->battleStatus->IsOver) << PlayedBattle();

  PlayThePickLesson();
}
