#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class GuildMarkViewer;
class Label;
class MembershipCountViewer;
class Sprite;
class MenuCardViewer;
class UserStarCountViewer;
struct CloudResult;
struct GuildInfo;
struct UserBase;
struct UserInfo;

// Another player's profile, fetched once and then kept for five minutes of real time.
struct UserProfileCache : Object {
  static constexpr double kFreshSeconds = 300;

  double timeStamp = 0;  // real seconds since the start
  Ref<UserBase> userInfo;

  bool IsExpired(double now) const { return now - timeStamp > kFreshSeconds; }
};

// A player as others see them: name, title, level, status, friends, login streak, heroes and stars, with a friend
// request for a player who is not a friend yet.
class UserProfilePopup : public ScenePopupController {
 public:
  Handle<Label> userTitle;
  Handle<Label> nickname;
  Handle<Label> level;
  Handle<Label> message;
  Handle<Label> friendState;
  Handle<Label> chainLogin;
  Handle<Label> lastLoginDate;
  Handle<Label> achievementProgress;
  Handle<Label> totalCardCnt;
  Handle<UserStarCountViewer> starViewer;
  Handle<MenuCardViewer> representCard;
  Handle<Button> inviteBtn;
  Handle<Button> reportBtn;  // [optional] never shown
  Handle<Node> alreadyFriend;
  Handle<MembershipCountViewer> membershipCountViewer;
  Handle<Sprite> levelBG;
  Handle<Node> guildBG;
  Handle<Node> noGuild;
  Handle<Node> guildButton;
  Handle<GuildMarkViewer> guildMark;  // [optional]
  Handle<Label> guildName;
  Ref<UserInfo> me;
  Ref<UserBase> info;
  Ref<GuildInfo> guildInfo;  // the shown player's, once known

  // Without the guild, the server is asked for the shown player's.
  void OnInit(const Ref<UserInfo>& player, const Ref<UserBase>& shown, const Ref<GuildInfo>& guild = nullptr);
  void ShowJoinGuildPopup();
  void SetInviteBtnEnable(bool enable);
  void SendReqFriend();

  using Cache = std::shared_ptr<Map<std::string, Ref<UserProfileCache>>>;

  using Opened = std::function<void(Handle<UserProfilePopup>)>;

  // Opens the profile from a record that the screen holds; `opened` hears of the pop-up once it is filled. A known
  // guild is shown as it is; without one the pop-up asks for the shown player's.
  static void Open(const Ref<UserInfo>& player, const Ref<UserBase>& shown, bool inviteEnabled,
                   const PopupListener& listener, Opened opened = {}, const Ref<GuildInfo>& guild = nullptr);
  // Opens the profile of `playerId`: the player's own at once with the player's guild, another's from `cache` while
  // fresh, else fetched; `waitBox` holds the wait box up over the fetch, for the screens that want it. A refused fetch
  // is toasted in the refusal's words, or with `refusalAsItComes` in the server's message as it stands.
  static void Show(const Ref<UserInfo>& player, const std::string& playerId, const Cache& cache,
                   const PopupListener& listener, std::function<void(EPopupMsg, List<Value>)> send, Opened opened = {},
                   bool waitBox = false, bool refusalAsItComes = false);

 private:
  void ShowGuild(const Ref<GuildInfo>& guild);
  bool IsOwn() const;
  void ShowRepresentCard();
  bool IsFriend() const;
};
