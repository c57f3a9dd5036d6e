/*
 * Fills a guild member's row with name, title, level, role, donations and last activity. The time
 * of last activity is written at once, and the listener is then asked who is online, which may
 * replace it with a "connected" text. Marking the player's own row and today's attendance is a
 * separate step that needs the row's member to be set.
 */
#include "features/guild/guild_member_row.h"

#include "core/server_clock.h"
#include "data/player/guild_info.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/guild/guild_members.h"
#include "features/guild/guild_permission.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"

std::string LastActiveText(DateTime lastActive, DateTime now) {
  if (lastActive == DateTime::Min()) return "";  // never seen: a count from year one says nothing
  // Parts of an hour or day are dropped: 23.9 hours read as 23 hours and 47 hours as 1 day.
  // Anything under an hour gets the "within 1 hour" text, so a count of 0 never shows.
  const TimeSpan away = now - lastActive;
  if (away.TotalHours() < 1) return ClientUtil::GetLocalStr("HOURS_IN", false, 1);
  if (away.TotalDays() >= 1) return ClientUtil::GetLocalStr("DAYS_AGO", false, static_cast<int>(away.TotalDays()));
  return ClientUtil::GetLocalStr("HOURS_AGO", false, static_cast<int>(away.TotalHours()));
}

void GuildOwnerLine::Show(const UserBase& owner, const Handle<Label>& userTitle, const Handle<Sprite>& levelBG,
                          const std::string& keptSprite, Color keptColor, const Handle<Label>& nickname,
                          const Handle<Label>& level) {
  const std::string title = owner.GetTitle(true);
  if (userTitle) {
    userTitle->SetActive(!title.empty());
    userTitle->SetText(title);
  }
  if (levelBG) {
    const std::string icon = owner.GetTitleIconName();
    // Without a title icon the row's own sprite and colour are put back, as an earlier owner's
    // icon may still be there.
    levelBG->SetSprite(icon.empty() ? keptSprite : icon);
    levelBG->SetColor(icon.empty() ? keptColor : Color{1, 1, 1, 1});
  }
  nickname->SetText(owner.GetFullname("33BBFF"));
  level->SetText(ToText(owner.Level));
}

void UIListItemGuildUser::OnCreate() {
  if (!levelBG) return;
  // Has to be read before the first Apply, which may overwrite both with a title's icon and white.
  oriLevelBGColor = levelBG->GetColor();
  oriSpriteName = levelBG->SpriteName();
}

void UIListItemGuildUser::Apply(const Ref<GuildUser>& member) {
  UIListItem::Apply(member);
  // The owner is used without a check, so a member must have one.
  const Ref<UserBase>& owner = member->Owner;
  GuildOwnerLine::Show(*owner, userTitle, levelBG, oriSpriteName, oriLevelBGColor, nickname, level);
  if (role)
    role->SetText(member->Role.empty() ? "" : ClientUtil::GetLocalStr(GuildPermissionChecker::RoleKey(member->Role)));
  if (roleIcon) roleIcon->SetActive(!member->Role.empty());
  if (donateGold) donateGold->SetText(ToText(member->DonateGold));
  if (donateCash) donateCash->SetText(ToText(member->DonateCash));
  if (fame) fame->SetText(Format("{0:#,##0}", owner->GetCurFame()));
  if (attendance) attendance->SetText(ToText(member->AttendanceCnt));
  if (!lastActiveTime) return;
  lastActiveTime->SetText(LastActiveText(owner->LastMailFetch, Util::GetServerTime()));
  // Takes back the white that an earlier "connected" answer may have left on the label.
  if (lastActiveTimeTitle) lastActiveTime->SetColor(lastActiveTimeTitle->GetColor());
  if (!listener) return;
  const Handle<Label> label = lastActiveTime;
  const std::string id = owner->objectId;
  listener->Send(EPopupMsg::GetGuildOnlineMembers,
                 {CallbackObject<List<std::string>>([label, id](List<std::string> online) {
                   // The label is checked because it may be gone by the time the answer arrives.
                   if (!label || !online.Contains(id)) return;
                   label->SetText(ClientUtil::GetLocalStr("NOW_CONNECTING"));
                   label->SetColor({1, 1, 1, 1});
                 })});
}

void UIListItemGuildUser::UpdateUserInfo(const Ref<UserInfo>& user) {
  const bool mine = data && data->Owner->objectId == user->objectId;
  if (background) background->SetActive(!mine);
  if (background_me) background_me->SetActive(mine);
  if (!attendance || !data) return;
  // Counts from the server's midnight, not over 24 hours: at 10:00, an attendance at 00:00 is
  // today's and one at 23:59 the evening before is not.
  const bool today = data->LastAttendance.ToServerTime() >= Util::GetServerTime().Date();
  const Color shown = today ? attendanceColor : Color{0.5f, 0.5f, 0.5f, 1};
  attendance->SetColor(shown);
  if (attendanceTitle) attendanceTitle->SetColor(shown);
}

void UIListItemGuildUser::OnChosen() {
  // A list owned by another kind of screen ignores the tap.
  if (const Handle<GuildMembers> screen = listener.As<GuildMembers>()) screen->OnClick(this);
}
