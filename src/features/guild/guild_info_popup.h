#pragma once

#include "features/guild/guild_sub_menu.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class Label;
class TextInput;
class UIListItemGuild;
struct GuildInfo;
struct UserInfo;

// "GuildInfoPopup": the guild's information and settings. The notice, the greeting and the join type are edited in
// place and saved together; the name, the emblem and the single texts have pop-ups of their own; and the player may
// leave. Which controls a member may use is the permission components' business in the scene, and the server's.
class GuildInfoPopup : public GuildSubMenu {
 public:
  Handle<UIListItemGuild> guildInfoViewer;
  Handle<Label> level;
  Handle<Label> exp;
  Handle<Label> createDate;
  Handle<TextInput> notice;
  Handle<TextInput> desc;
  Handle<Node> reviewJoinCheck;
  Handle<Node> freeJoinCheck;
  Handle<Label> reviewJoinLabel;
  Handle<Label> freeJoinLabel;
  Handle<Button> btnRevert;
  Handle<Button> btnSave;
  Ref<UserInfo> user;
  bool curReviewJoin = false;

  void Init(const Ref<UserInfo>& player);
  void ApplyGuildInfo(const Ref<GuildInfo>& guild);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  void ChangeReviewJoin();
  void ChangeFreeJoin();
  void OnNoticeChanged();
  void OnHelloChanged();
  void OnChangeChanged();
  void OnSave();
  void OnRevert() { Init(user); }
  void LeaveGuild();
  void ShowGuildNoticePopup();
  void ShowGuildHelloPopup();
  void ShowGuildNameChangePopup();
  void ShowGuildMarkPopup();

  // The rejoin wait as words: "24 hours", "1 min 30 s".
  static std::string WaitText(int seconds);

 private:
  void ShowJoinType();
  void Leave();
};

// "SetGuildNoticePopup": the notice alone, with the choice to tell the members.
class SetGuildNoticePopup : public ScenePopupController {
 public:
  Handle<TextInput> inputBox;
  Handle<Button> changeBtn;
  Handle<Node> check;
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player);
  void OnChange();
  void ToggleCheck();
  void OnSummit();
};

// "SetGuildHelloMsgPopup": the greeting that the guild's lists show.
class SetGuildHelloMsgPopup : public ScenePopupController {
 public:
  Handle<TextInput> inputBox;
  Handle<Button> changeBtn;
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player);
  void OnChange();
  void OnSummit();
};

// "GuildNameChangePopup": a new name, paid from the guild's money.
class GuildNameChangePopup : public ScenePopupController {
 public:
  Handle<TextInput> nameInput;
  Handle<Label> price;
  Handle<Button> okBtn;
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player);
  void OnChange();
  void OnSummit();
};
