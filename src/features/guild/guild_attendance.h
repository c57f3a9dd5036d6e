#pragma once

#include "ui/framework/scene_popup_controller.h"

class Label;
struct UserInfo;

// A guild member checks in once a server day, which pays the member guild points and the guild its money. Only then
// may the member write in the guild's log.
namespace GuildAttendance {

bool AttendedToday(const UserInfo& user);
// A player who is offered the larger reward after an advertisement chooses in "GuildAttendanceAdPopup" first.
bool OffersAd(const UserInfo& user);
// The call, under the wait box of `father`: on success the rewards are shown over it and the guild and the player's
// state travel up from it; `done` has the outcome, after the wait box is gone.
void Attend(const Ref<UserInfo>& user, bool ad, const PopupListener& father, std::function<void(bool)> done);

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
