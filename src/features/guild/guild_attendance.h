#pragma once

#include "ui/framework/scene_popup_controller.h"

class Label;
struct CloudResult;
struct UserInfo;

// A guild member checks in once a server day, which pays the member guild points and the guild its money. Only then
// may the member write in the guild's log.
namespace GuildAttendance {

bool AttendedToday(const UserInfo& user);
// A player who is offered the larger reward after an advertisement chooses in "GuildAttendanceAdPopup" first.
bool OffersAd(const UserInfo& user);
// The call. `father`, when there is one, holds the wait box and hears that the guild and the player's state changed;
// the rewards show over `rewardsOver`. `done` has the answer, after the wait box is gone: a refusal is the caller's to
// show.
void Attend(const Ref<UserInfo>& user, bool ad, const PopupListener& father, const PopupListener& rewardsOver,
            std::function<void(const CloudResult&)> done);

}  // namespace GuildAttendance

// "GuildAttendanceAdPopup": the day's check-in for the plain reward, or for that reward times the master data's ratio
// after an advertisement. It closes once the check-in succeeded.
class GuildAttendanceAdPopup : public ScenePopupController {
 public:
  Handle<Label> guildMoney;
  Handle<Label> guildPoint;
  Handle<Label> guildMoneyAd;
  Handle<Label> guildPointAd;
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player);
  void GuildAttendance();
  void GuildAttendanceAd();

 private:
  void Attend(bool ad);
};
