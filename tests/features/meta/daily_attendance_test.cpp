#include "features/meta/daily_attendance.h"

#include "core/server_clock.h"
#include "data/player/player_fixture.h"
#include "features/meta/comfort_level_setting.h"
#include "features/meta/login_present.h"
#include "ui/screen_fixture.h"

namespace {

TEST_F(ScreenTest, TheCalendarMarksTheDaysThatCanBeTaken) {
  struct Case {
    int taken, extra;
    bool takenToday;
    List<int> takeable;
  };
  for (const Case& each : {Case{0, 0, false, {1}}, {3, 2, false, {4, 5, 6}}, {3, 2, true, {}}, {7, 0, false, {1}}}) {
    user->DailyAttendanceInfo->RewardedDays = each.taken;
    user->DailyAttendanceInfo->MembershipRewardableDays = each.extra;
    user->LoginGiftTakenTime = Util::GetServerTime().AddDays(each.takenToday ? 0 : -1);
    const auto board = Open<DailyAttendance>("DailyAttendance", [&](auto screen) { screen->Apply(user); });
    List<int> marked;
    for (int day = 1; day <= 7; ++day) {
      if (board->dailyRewards[day - 1]->rewardable->IsActive()) marked.Add(day);
    }
    EXPECT_EQ(marked, each.takeable) << each.taken;
    if (each.taken == 3) Shot(each.takenToday ? "attendance-taken" : "attendance");
    board->Close();
    Settle();
  }
}

TEST_F(ScreenTest, TheCalendarStaysUntilItsGiftIsTakenAndPaysOnceADay) {
  Connect();
  const int gold = user->Gold;
  const auto board = Open<DailyAttendance>("DailyAttendance", [&](auto screen) { screen->Apply(user); });
  board->ReqClose();
  EXPECT_FALSE(board->sceneClosed);
  driver->Tap("takeBtn");
  Settle();
  if (hub->GetTop()->GetName() == "RewardPopup") hub->GetTop()->Close();
  Settle();
  EXPECT_EQ(user->Gold, gold + 1000);
  EXPECT_EQ(user->DailyAttendanceInfo->RewardedDays, 1);
  EXPECT_TRUE(board->informText->IsActive());

  // A new press for the day's gift is refused, and the gift is paid once.
  std::optional<std::string> error;
  user->CallCloudFunction("ReqTodayChainLoginReward", {}, [&](const CloudResult& result) { error = result.error; });
  Settle();
  EXPECT_EQ(error, "ERROR_ALREADY_TAKEN");
  EXPECT_EQ(user->Gold, gold + 1000);
  EXPECT_EQ(user->DailyAttendanceInfo->RewardedDays, 1);

  Util::SetServerTime(Util::GetServerTime().AddDays(1));
  engine->StepFor(1.5f);
  EXPECT_TRUE(board->takeBtn->IsActive());
  EXPECT_TRUE(board->dailyRewards[1]->rewardable->IsActive());
}

TEST_F(ScreenTest, TheLoginPresentsAnswerLiftsTheWaitBoxAlsoAfterTheScreenClosed) {
  for (const bool refused : {false, true}) {
    user->LoginGiftTakenTime = Util::GetServerTime().AddDays(-1);
    const auto present = Open<DailyLoginPresent>("DailyLoginPresent", [&](auto screen) { screen->Init(user, {}, {}); });
    present->OnReqBtn();
    ASSERT_EQ(offline->calls.Last().function, "ReqTodayChainLoginReward");
    EXPECT_TRUE(hub->packetWaitBox->IsActive());
    present->Close();
    Settle();  // the scene is gone when the answer comes
    offline->calls.Last().finish({.failed = refused, .error = refused ? "ERROR_ALREADY_TAKEN" : ""});
    Settle();
    EXPECT_FALSE(hub->packetWaitBox->IsActive()) << refused;
    EXPECT_EQ(Util::IsToday(user->LoginGiftTakenTime), !refused) << "only a paid gift counts as taken";
  }
}

TEST_F(ScreenTest, TheServerRefusesAComfortLevelAboveThePlayers) {
  EXPECT_EQ(ComfortPreview::CalcValue(5, 2, true), 3);
  EXPECT_EQ(ComfortPreview::CalcValue(5, 2, false), 2);
  EXPECT_EQ(ComfortPreview::CalcValue(5, 0, false), 5);
  Connect();
  const auto screen = Open<ComfortLevelSetting>("ComfortLevelSetting", [&](auto each) { each->Init(user); });
  screen->OnSelect(screen->items[1]);
  screen->Close();
  Settle();
  EXPECT_EQ(user->ComfortLevel, 1);
}

}  // namespace
