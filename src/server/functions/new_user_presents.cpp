/*
 * Pays welcome gifts one at a time, at most one per calendar day. A claim first moves the day on
 * if the last gift was taken on an earlier date, then pays that day's gift and stamps the time.
 * Progress lives in the user's day number and taken date, where an empty date means the current
 * gift is still unclaimed, so days away skip no gift.
 */
#include "server/calls/new_user_presents.h"

#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/master/master_user_level.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"

void GiveNewUserPresentPlan(UserInfo& user, DateTime now) {
  const Ref<MasterNewUserPresentType> plan =
      MasterTable::Instance().NewUserPresentType.Find([&](const Ref<MasterNewUserPresentType>& row) {
        return row && row->Enabled && IsWithinWindow(row->BeginDate.ToServerTime(), row->EndDate.ToServerTime(), now);
      });
  if (!plan) return;
  user.NewUserPresentTypeID = plan->ID;
  user.NewUserPresentDay = 1;
}

void MoveOnNewUserPresentDay(UserInfo& user, DateTime now) {
  if (user.NewUserPresentDay < 1 || user.NewUserPresentTakenDate == DateTime()) return;
  // Calendar dates count, not elapsed hours: a gift taken at 23:50 lets the day move on at 00:10.
  if (user.NewUserPresentTakenDate.Date() >= now.Date()) return;
  const int days = user.GetNewUserPresentList().Count();
  // The day after the last gift's is the end of the plan.
  user.NewUserPresentDay = std::min(user.NewUserPresentDay + 1, days + 1);
  // Reopens the claim, and keeps a second call from moving the day again.
  user.NewUserPresentTakenDate = DateTime();
}

// Today's welcome gift. "Day" names the gift the game shows.
CLOUD_FUNCTION(ReqNewUserPresent) {
  UserInfo& user = *call.user();
  MoveOnNewUserPresentDay(user, call.now);
  const List<Ref<MasterNewUserPresent>> plan = user.GetNewUserPresentList();
  call.Require(user.NewUserPresentDay >= 1 && user.NewUserPresentDay <= plan.Count(), "NEW_USER_PRENSENT_DONE");
  call.Require(user.NewUserPresentTakenDate == DateTime(), "ERROR_ALREADY_TAKEN");
  // Catches a screen left open past midnight, which still shows the previous day.
  if (call.params.Has("Day"))
    call.Require(call.params.Int("Day") == user.NewUserPresentDay, "NEW_USER_PRESENT_CHANGED");
  const Ref<MasterNewUserPresent> today = plan[user.NewUserPresentDay - 1];
  call.reply.Set("Rewards", Grant(call, today->Reward));
  call.reply.Set("Day", user.NewUserPresentDay);
  user.NewUserPresentTakenDate = call.now;
}
