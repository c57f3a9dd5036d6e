#include "app/road/newcomer_hour.h"

#include "app/road/top_screen_whole.h"

#include "app/hub/main_menu.h"
#include "app/tutorial/tutorial_system.h"
#include "base/not_yet.h"
#include "core/local_text.h"
#include "features/meta/quests/diary_menu.h"
#include "platform/driver/shot_fixture.h"
#include "platform/scene/clock.h"
#include "platform/scene/front_end.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/noti_popup_view.h"
#include "ui/framework/scene_popup_controller.h"

// The story's days are fixed: the first half hour is played on the morning of the day whose noon the second half
// comes back to, so that the server's clock never runs backwards, whenever the test runs.
NewcomerHour::NewcomerHour() {
  TakeNotYetRequests();
  notYetBefore = NotYetReached();
  server.reset();
  serverClock = "2026-12-31T09:00:00Z";
  StartServer();
}

int NewcomerHour::NotYetReachedOnTheWay() const { return NotYetReached() - notYetBefore; }

void NewcomerHour::Tap(const std::string& target) {
  try {
    LiveGameTest::Tap(target);
  } catch (const DriveError& error) {
    // A lesson that comes up where the story did not look for one takes the touch: it is named.
    const Handle<TutorialSystem> lesson = TutorialSystem::Instance;
    if (!lesson || !lesson->IsShowing()) throw;
    throw DriveError(Format("{0}, under the lesson {1}", error.what(), lesson->NowPlaying()));
  }
  ExpectNothingRefused(target);
}

void NewcomerHour::Shot(const std::string& name) {
  ExpectTheTopScreenWhole(name);
  ShotAtEachSize(*driver, "hour-" + name, [&] {
    driver->Wait(0.1f);
    const Vec2 size = game->GetFrontEnd().Size();
    ExpectTheTopScreenWhole(Format("{0} at {1}x{2}", name, size.x, size.y));
  });
}

void NewcomerHour::ExpectTheTopScreenWhole(const std::string& where) {
  ExpectTheTopScreenWholeOver(game->GetFrontEnd(), where);
}

double NewcomerHour::GameSeconds() const { return earlierGamesSeconds + (game ? FrameClock::RealNow() : 0); }

void NewcomerHour::ExpectTheHubClear(const std::string& where) {
  ASSERT_TRUE(MainMenu::Instance && MainMenu::Instance->ready) << where << ": the hub";
  EXPECT_EQ(MainMenu::Instance->GetPopupCount(), 0) << where << ": a box is left open over the hub";
  EXPECT_FALSE(TutorialSystem::IsAnyShowing()) << where << ": a lesson is left over the hub";
  EXPECT_FALSE(MainMenu::Instance->IsBattleLoadingShown()) << where << ": the battle's cover is left over the hub";
  EXPECT_FALSE(Battle()) << where << ": a battle is left under the hub";
}

void NewcomerHour::ExpectNothingRefused(const std::string& where) {
  ExpectNoNotYet(where);
  const Handle<NotiPopupView> toast = MainMenu::Instance ? MainMenu::Instance->toast : Handle<NotiPopupView>();
  if (toast && toast->IsActive() && toast->label) {
    EXPECT_NE(toast->label->GetText(), ClientUtil::GetLocalStr("HUB_NOT_YET")) << "at " << where;
  }
}
