#include "app/road/newcomer_hour.h"

#include "base/not_yet.h"

// One long story: a newcomer's first hour, from the title to every mode, by touch and against the server process. It
// plays over an hour of the game's clock, between the modes as well as in them.
TEST_F(NewcomerHour, ANewcomerPlaysAnHourFromTheTitleByTouch) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  // Under the checks the hour takes over twelve minutes of one core, longer than a test may run, and every screen
  // and mode on its way is also played, under the checks, by its own road.
  GTEST_SKIP() << "the whole hour is played by the unchecked builds";
#endif
#endif
  FirstHalfHour();
  SecondHalfHour();
  EXPECT_GE(GameSeconds(), 3600);  // game time played, from the game's own clock
  ExpectNothingRefused("the end of the hour");
  EXPECT_EQ(NotYetReachedOnTheWay(), 0) << "nothing on the way was left for later";
  for (const LogEntry& entry : log.entries) {
    EXPECT_LT(entry.level, LogLevel::Exception) << entry.message;
    // What was reached unbuilt in the background (a battle's pop-up, a result) is said only in the log.
    EXPECT_FALSE(entry.message.starts_with("not built yet")) << entry.message;
  }
  ExpectTheHubClear("the end of the hour");
}
