/*
 * Checks that a hush silences matching log lines on stderr only while it is in scope, and that a
 * listener still hears each line.
 */
#include "base/log_hush.h"

#include "testing.h"

namespace {

TEST(LogTest, AHushKeepsOnlyTheLinesItMatchesFromBeingPrintedAndListenersHearThemAll) {
  List<std::string> heard;
  const Log::Listener listener([&](const LogEntry& entry) { heard.Add(entry.message); });
  testing::internal::CaptureStderr();
  {
    // The first and third messages both match, so only the hush's scope can explain why the third
    // is printed.
    const Log::Hush hush([](const LogEntry& entry) { return entry.message.ends_with(" is known"); });
    Log::Error("one is known");
    Log::Error("two is new");
  }
  Log::Error("three is known");
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(heard, (List<std::string>{"one is known", "two is new", "three is known"}));
  EXPECT_THAT(printed, testing::Not(testing::HasSubstr("one is known")));
  EXPECT_THAT(printed, testing::HasSubstr("two is new"));
  EXPECT_THAT(printed, testing::HasSubstr("three is known"));  // the hush is over
}

}  // namespace
