/*
 * Serves three separate requests on the caller's own record: choosing a comfort level, taking a
 * card back once, and taking the day's login gift. Each checks its condition before it changes the
 * record, and both gifts answer with what Grant returns.
 */
#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/login_days.h"
#include "server/calls/wallet.h"

namespace {

constexpr int kGiftCardBack = 5;

// The comfort levels and the player level that each needs, as the scene "ComfortLevelSetting" offers them.
constexpr std::pair<int, int> kComfortLevels[] = {{1, 1}, {2, 5}, {5, 15}, {10, 25}};

}  // namespace

CLOUD_FUNCTION(ChangeComfortLevel) {
  const int wanted = call.params.Int("ComfortLevel");
  // The level must be listed and reached: 5 is refused at player level 14 and allowed at 15, while
  // 3 is refused at any level.
  const auto allows = [&](auto offer) { return offer.first == wanted && call.user()->Level >= offer.second; };
  call.Require(std::ranges::any_of(kComfortLevels, allows), "COMFORT_LEVEL_LOCKED");
  call.user()->ComfortLevel = wanted;
}

CLOUD_FUNCTION(ReqAprilFoolsDayGift) {
  // A repeated call ends quietly, without "Rewards".
  if (!Tables().MasterCardBack.HasIndex(kGiftCardBack) || call.user()->CardBackList.Contains(kGiftCardBack)) return;
  call.reply.Set("Rewards", Grant(call, List<Ref<GeneralReward>>{New<GeneralReward>("CardBack", kGiftCardBack)}));
}

// Today's gift of the login calendar, once a server day.
CLOUD_FUNCTION(ReqTodayChainLoginReward) {
  UserInfo& user = *call.user();
  // Compares calendar dates, not elapsed hours, so a gift taken at 23:59 doesn't block one at
  // 00:01.
  call.Require(user.LoginGiftTakenTime.Date() != call.now.Date(), "ERROR_ALREADY_TAKEN");
  CountLoginDay(user, call.now);
  DailyAttendanceInfo& progress = *user.DailyAttendanceInfo;
  // A finished calendar must restart before the due days are worked out, or no row would lie
  // beyond RewardedDays.
  if (progress.RewardedDays >= progress.GetMasterAttendances().Count()) {
    progress.AttendanceType = MasterTable::Const()->DailyAttendanceTypeID;
    progress.RewardedDays = 0;
  }

  // With 3 days rewarded and 2 membership days, lastDay is 6, so days 4 to 6 are paid together.
  const int lastDay = progress.RewardedDays + 1 + std::max(progress.MembershipRewardableDays, 0);
  const List<Ref<MasterAttendance>> due = progress.GetMasterAttendances().Where(
      [&](const Ref<MasterAttendance>& row) { return row->Day > progress.RewardedDays && row->Day <= lastDay; });
  call.reply.Set("Rewards", Grant(call, due.Select([](const Ref<MasterAttendance>& row) { return row->Reward; })));
  progress.RewardedDays += due.Count();
  progress.MembershipRewardableDays = 0;
  user.LoginGiftTakenTime = call.now;
}
