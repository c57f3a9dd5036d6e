#include "app/road/newcomer_hour.h"

#include "base/not_yet.h"

// One long story: a newcomer's first hour, from the title to every mode, by touch and against the server process. It
// plays over an hour of the game's clock, between the modes as well as in them.
TEST_F(NewcomerHour, ANewcomerPlaysAnHourFromTheTitleByTouch) {
  FirstHalfHour();
  SecondHalfHour();
  EXPECT_GE(GameSeconds(), 3600);  // game time played, from the game's own clock
  ExpectNothingRefused("the end of the hour");
  EXPECT_EQ(NotYetReached(), 0) << "nothing on the way was left for later";
  for (const LogEntry& entry : log.entries) {
    EXPECT_LT(entry.level, LogLevel::Exception) << entry.message;
  }
  ExpectTheHubClear("the end of the hour");
}
