/*
 * Answers whether a member has checked in today and whether the advertisement choice applies, and
 * carries out the check-in. The popup's two buttons end in the same server call and differ in its
 * `Ad` flag, the second passing through the advertisement service first.
 */
#include "features/guild/guild_attendance.h"

#include "core/server_clock.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/reward_text.h"
#include "data/player/guild_info.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "platform/scene/engine.h"
#include "ui/framework/screen.h"

bool GuildAttendance::AttendedToday(const UserInfo& user) {
  if (!user.GuildInfo) return false;
  const Ref<GuildUser> own = user.GuildInfo->GetGuildUser(user.objectId);
  // Compares with the start of the server's day: at 14:00, a check-in at 00:00 today counts and
  // one at 23:59 yesterday does not. A player missing from the guild's member list counts as not
  // checked in.
  return own && own->LastAttendance.ToServerTime() >= Util::GetServerTime().Date();
}

bool GuildAttendance::OffersAd(const UserInfo& user) {
  // A ratio below 1.0 turns the offer off; at exactly 1.0 it stays, though both rewards are then
  // equal.
  return !user.IsDoubleMember() && MasterTable::Const()->GuildAttendanceAdRatio >= 1.0;
}

void GuildAttendance::Attend(const Ref<UserInfo>& user, bool ad, const PopupListener& father,
                             const PopupListener& rewardsOver, std::function<void(const CloudResult&)> done) {
  const auto tell = [father](EPopupMsg msg) {
    if (father) father->OnMessage(nullptr, msg, {});
  };
  tell(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("GuildAttendance", {{"Ad", ad}}, [rewardsOver, tell, done](const CloudResult& result) {
    tell(EPopupMsg::WaitBoxOff);
    if (result.Succeeded()) {
      // Started on the engine's host rather than on a popup, because GuildAttendanceAdPopup closes
      // itself in `done`, which runs right after this.
      Engine::Current().Host().StartRoutine(
          ClientUtil::ShowRewardPopup(rewardsOver, result.reply.GetOr("Rewards", List<Value>()).AsList()));
      tell(EPopupMsg::GuildInfoUpdated);
      tell(EPopupMsg::NewUserInfoReceived);
    }
    if (done) done(result);
  });
}

void GuildAttendanceAdPopup::Init(const Ref<UserInfo>& player) {
  user = player;
  const Ref<ConstValue> rules = MasterTable::Const();
  // Each amount after the name of what it pays, on either side.
  const auto named = [](const std::string& kind, double amount) {
    return Format("{0} {1}", ClientUtil::GetRewardName(kind, 0), ToText(amount));
  };
  guildMoney->SetText(named("GuildMoney", rules->GuildAttendanceMoney));
  guildPoint->SetText(named("GuildPoint", rules->GuildAttendancePoint));
  // For display: with 100 and a ratio of 1.5 the label shows 150. The call sends the flag and no
  // amount.
  guildMoneyAd->SetText(named("GuildMoney", rules->GuildAttendanceMoney * rules->GuildAttendanceAdRatio));
  guildPointAd->SetText(named("GuildPoint", rules->GuildAttendancePoint * rules->GuildAttendanceAdRatio));
}

void GuildAttendanceAdPopup::GuildAttendance() { Attend(false); }

// Without an advertisement service the reward is granted at once.
void GuildAttendanceAdPopup::GuildAttendanceAd() {
  AdManager::Instance().ShowAd("GuildAttendance", BindWeak([this] { Attend(true); }));
}

void GuildAttendanceAdPopup::Attend(bool ad) {
  GuildAttendance::Attend(user, ad, father, father, BindWeak([this](const CloudResult& result) {
                            // A refusal leaves the popup open, so the player can choose again.
                            if (!result.Succeeded()) return Toast(RefusalText(result));
                            // The player may have closed the popup while the call was under way,
                            // so it is not closed twice.
                            if (!sceneClosed) Close();
                          }));
}
