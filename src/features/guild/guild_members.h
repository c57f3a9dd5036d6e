#pragma once

#include "features/guild/guild_member_row.h"
#include "features/guild/guild_sub_menu.h"

class Button;
class Label;
class ScrollView;
class Sprite;
class UserStarCountViewer;
class Widget;
struct GuildInfo;
struct UserBase;

// An ask to join: who asks, and the buttons that take them in or turn them away.
class UIListItemGuildJoinRequest : public UIListItem<Ref<GuildUser>> {
 public:
  Handle<Label> nickname;
  Handle<Label> userTitle;  // [optional]
  Handle<Label> level;
  Handle<Label> fame;
  Handle<Label> lastLogin;
  Handle<Button> acceptBtn;
  Handle<Button> deleteBtn;
  Handle<UserStarCountViewer> starCount;  // [optional]
  Handle<Sprite> levelBG;                 // [optional]

  void Apply(const Ref<GuildUser>& applicant) override;
  void OnAccept();
  void OnDelete();
  void OnProfile();

 protected:
  void OnCreate() override;

 private:
  Color oriLVBGColor{1, 1, 1, 1};  // of levelBG, as the scene gave it
  std::string oriLVBGspritename;
};

// The menu over a member's row: the roles that member may be given, sending them away, and their profile. Which
// buttons a player sees at all is the permission table's; which are usable, the member's role.
class GuildMemberContextMenu : public Component {
 public:
  Handle<Label> nickname;
  Handle<Label> role;
  Handle<Button> normalBtn;
  Handle<Button> subMasterBtn;
  Handle<Button> masterBtn;
  Handle<Button> kickBtn;
  Handle<Widget> grid;                   // the column of buttons
  Handle<Widget> background;             // sized to the buttons that the player is shown
  Handle<UIListItemGuildUser> selected;  // [optional]

  static constexpr float kButtonHeight = 50;  // a button and its gap

  void Apply(const Handle<UIListItemGuildUser>& row, const Ref<UserInfo>& user);

 protected:
  void OnEnable() override;
};

// "GuildMembers": the guild's members by their fame, and for those who may accept them the asks to join. A tap on a
// member opens the menu of roles over the row; every change is the server's to allow, and lands in the player's copy
// of the guild for the other screens.
class GuildMembers : public GuildSubMenu {
 public:
  Handle<UIList> memberList;
  Handle<UIList> requestList;
  Handle<GuildMemberContextMenu> context;
  Handle<ScrollView> scroll;
  Handle<Node> tabRoot;
  List<Handle<Node>> tabButtonOn;   // [optional]
  List<Handle<Node>> tabButtonOff;  // [optional]
  List<Handle<Node>> tabPage;
  Handle<Widget> scrollArea;
  List<Handle<Label>> requestBtnText;  // [optional]
  Handle<Node> joinRequestNoti;
  Ref<UserInfo> user;
  Handle<UIListItemGuildUser> selected;  // [optional]

  void Init(const Ref<UserInfo>& player);
  void UpdateGuildInfo();

  void SelectTab_Members() { SelectTab(0); }
  void SelectTab_Requests() { SelectTab(1); }
  void SelectTab(int index);
  void OnClick(const Handle<UIListItemGuildUser>& row);
  void ChangeRole_Normal();
  void ChangeRole_SubMaster();
  void ChangeRole_Master();
  void ChangeRole(const Ref<GuildUser>& member, const std::string& newRole);
  void Kick();
  void OpenSelectedUserProfilePopup();
  void AcceptRequest(const Handle<UIListItemGuildJoinRequest>& row);
  void DeleteRequest(const Handle<UIListItemGuildJoinRequest>& row);
  void OpenUserProfilePopup(const Handle<UIListItemGuildJoinRequest>& row);

  // Members first by the fame they have now; equal fame keeps the stored order.
  static List<Ref<GuildUser>> ByFame(const GuildInfo& guild);

 protected:
  void OnCreate() override;

 private:
  void FillMembers();
  void FillRequests();
  void HideContext();
  void Toast(const std::string& text);
  void RequestFailed(const Ref<GuildUser>& applicant, const std::string& error);
  void OpenProfile(const Ref<UserBase>& owner, bool ofMember);
};
