#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class Label;
class UIList;
class UIListItemGuild;
struct GuildInfo;
struct UserInfo;

// "JoinGuildPopup": one guild, its members and its skills, with the button that joins it at once, or asks to join when
// it reviews who joins.
class JoinGuildPopup : public ScenePopupController {
 public:
  Handle<UIListItemGuild> guildInfoViewer;
  Handle<Button> joinBtn;
  Handle<Button> reqJoinBtn;
  Handle<Label> timer;
  Handle<Node> requestedJoin;
  List<Handle<Node>> tabs;   // [optional]
  List<Handle<Node>> pages;  // [optional]
  Handle<UIList> memberList;
  Handle<UIList> invenList;  // [optional] the guild's skills, a group a required level
  Ref<UserInfo> user;
  Ref<GuildInfo> guildInfo;

  void Init(const Ref<UserInfo>& player, const Ref<GuildInfo>& guild);
  void SelectTab(int idx);
  void SelectTab_Info() { SelectTab(0); }
  void SelectTab_Skill() { SelectTab(1); }
  void JoinGuild();
  void ReqJoinGuild();

 private:
  Routine UpdateTimer();
  DateTime RejoinTime() const;
  bool HasRoom();
  void ShowButtons();
  void Failed(const std::string& error);
};
