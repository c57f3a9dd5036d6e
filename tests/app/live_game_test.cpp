#include "app/live_game.h"

#include "testing.h"

namespace {

// A road begun at any moment plays its longest on one day of the server's, the real day, and far from the turn on
// the real clock itself.
TEST(LiveGameClock, ARoadsServerDayDoesNotTurnWhileItPlays) {
  const TimeSpan longest = TimeSpan::FromMinutes(15);
  const struct {
    const char* now;
    bool real;  // the server keeps the real clock
  } moments[] = {
      {"2027-01-05T12:00:00Z", true},  {"2027-01-05T23:44:59Z", true},  {"2027-01-05T23:45:01Z", false},
      {"2027-01-05T23:59:56Z", false}, {"2027-01-05T23:59:59Z", false}, {"2027-01-06T00:00:00Z", true},
      {"2027-01-31T23:58:00Z", false},
  };
  for (const auto& moment : moments) {
    SCOPED_TRACE(moment.now);
    const DateTime now = DateTime::ParseUtc(moment.now);
    const DateTime server = now - ClockLagClearOfTheDaysTurn(now);
    EXPECT_EQ(server.Date(), now.Date());
    EXPECT_EQ((server + longest).Date(), server.Date())
        << "turns at " << (server.Date() + TimeSpan::FromDays(1)).ToString("o");
    EXPECT_EQ(server == now, moment.real);
  }
}

}  // namespace
