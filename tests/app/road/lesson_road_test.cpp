#include "app/live_game.h"
#include "app/tutorial/tutorial_system.h"
#include "platform/device/preferences.h"
#include "platform/widgets/controls.h"
#include "ui/framework/screen.h"

namespace {

// A newcomer's lessons by touch, against a real server process, with the game killed in the middle of one.
class LessonRoad : public LiveGameTest {
 protected:
  static bool Shows(const std::string& tag) {
    return TutorialSystem::Instance && TutorialSystem::Instance->IsShowing(tag);
  }
};

}  // namespace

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
  driver->WaitUntil([&] { return Shows("Intro") || driver->IsVisible("start") || driver->IsVisible("allButton"); },
                    "the title or the lesson");
  for (const char* asked : {"allButton", "start", "guest"}) {
    driver->Wait(0.5f);
    if (!Shows("Intro") && driver->IsVisible(asked)) Tap(asked);
  }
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
