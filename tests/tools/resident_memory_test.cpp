#include "dev/resident_memory.h"

#include "testing.h"

namespace {

using testing::HasSubstr;

// An hour sampled each minute: a base, a warm-up that rises to it, and what play does after.
List<double> Hour(const std::function<double(int minute)>& afterWarmUp) {
  List<double> samples;
  for (int minute = 0; minute <= 60; ++minute) samples.Add(minute < 15 ? 200 + minute * 6 : afterWarmUp(minute));
  return samples;
}

TEST(ResidentWatchTest, AClimbAfterTheWarmUpIsALeakAndWanderingIsNot) {
  const struct {
    const char* play;
    std::function<double(int)> megabytes;
    bool leak;
  } cases[] = {
      {"settled", [](int) { return 290.0; }, false},
      {"up and down by 60 MB as screens come and go", [](int m) { return m % 2 ? 320.0 : 260.0; }, false},
      {"one high screen near the end", [](int m) { return m == 58 ? 520.0 : 290.0; }, false},
      {"slow growth under the bar: 20 MB in 45 minutes", [](int m) { return 290 + (m - 15) * 0.45; }, false},
      {"a megabyte a minute", [](int m) { return 290.0 + (m - 15); }, true},
      {"a megabyte a minute under noise of 60 MB", [](int m) { return 290.0 + (m - 15) + (m % 2 ? 30 : -30); }, true},
      {"steps up every ten minutes", [](int m) { return 290.0 + (m - 15) / 10 * 25; }, true},
  };
  for (const auto& each : cases) {
    const ResidentWatch::Verdict verdict = ResidentWatch::Judge(Hour(each.megabytes), 60);
    EXPECT_TRUE(verdict.judged) << each.play;
    EXPECT_EQ(verdict.leak, each.leak) << each.play << ": " << verdict.why;
  }
}

TEST(ResidentWatchTest, GivesStartPeakAndEndAndTheGrowthItSaw) {
  // Samples ten minutes apart: the warm-up is the first two, a quarter of them.
  const ResidentWatch::Verdict verdict = ResidentWatch::Judge({100, 140, 190, 200, 210, 220, 230, 240, 250}, 600);
  EXPECT_EQ(verdict.startMB, 100);
  EXPECT_EQ(verdict.peakMB, 250);
  EXPECT_EQ(verdict.endMB, 250);
  EXPECT_DOUBLE_EQ(verdict.growthMB, 60);  // the warm-up's first two samples are left out
  EXPECT_TRUE(verdict.leak) << "60 MB is more than the 32 MB or the tenth of 190 MB that a leak takes";
  EXPECT_THAT(verdict.why, HasSubstr("grew by 60.0 MB from 190.0 MB"));

  // A large process is allowed its tenth: 100 MB over 2 GB is within.
  EXPECT_FALSE(ResidentWatch::Judge({1900, 2000, 2020, 2040, 2060, 2080, 2100}, 600).leak);
}

TEST(ResidentWatchTest, TheWarmUpLastsFiveMinutesAndFewSamplesAfterItAreNotJudged) {
  // Two minutes of play, a sample each twelve seconds: all of it is the warm-up, however it climbs.
  List<double> shortPlay;
  for (int sample = 0; sample < 10; ++sample) shortPlay.Add(200 + sample * 10);
  const ResidentWatch::Verdict smoke = ResidentWatch::Judge(shortPlay, 12);
  EXPECT_FALSE(smoke.judged);
  EXPECT_FALSE(smoke.leak);
  EXPECT_EQ(smoke.peakMB, 290);
  EXPECT_THAT(smoke.why, HasSubstr("0 samples after the warm-up of 25 are too few"));

  // Ten minutes a sample each half a minute: the first five are left out, the climb of the rest is judged.
  List<double> tenMinutes;
  for (int sample = 0; sample < 20; ++sample) tenMinutes.Add(sample < 10 ? 100 + sample * 15 : 250);
  EXPECT_FALSE(ResidentWatch::Judge(tenMinutes, 30).leak) << "settled once the warm-up was over";
  EXPECT_FALSE(ResidentWatch::Judge({100, 400, 900, 1600, 2500}, 60).judged);
  EXPECT_FALSE(ResidentWatch::Judge({}, 60).judged);
}

TEST(ResidentWatchTest, ReadsThisProcesssResidentMemory) {
  const double before = ResidentWatch::ResidentMegabytes();
  EXPECT_GT(before, 1);
  std::vector<char> touched(64 << 20, 1);  // 64 MB written, so that it is resident
  EXPECT_GT(ResidentWatch::ResidentMegabytes(), before + 48) << static_cast<int>(touched[4096]);
}

}  // namespace
