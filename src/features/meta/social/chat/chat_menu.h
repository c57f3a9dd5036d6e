#pragma once

#include "ui/framework/parts/slide_panel.h"

class Button;
class ChannelChat;
class GuildChat;
class Label;
class Toggle;
class Widget;

// The hub's chat drawer: the world chat of the player's channel and the guild's tab, a balloon of the newest line while
// the drawer is shut, and a badge of the guild's unread log. It passes the chats' messages to the hub, and keeps the
// pop-ups opened from them so that the back key closes those first.
class ChatMenu : public SlidePanelMenu {
 public:
  static constexpr float kBalloonWidth = 180;

  Handle<ChannelChat> channelChat;
  Handle<GuildChat> guildChat;
  Handle<Button> guildTab;
  Handle<::Toggle> worldTab;  // [optional] with a toggle for `guildTab`, the two faces follow the tab shown
  Handle<Node> notiRoot;
  Handle<Node> guildTabNoti;
  Handle<Label> guildTabNotiNum;
  Handle<Widget> chatBalloon;
  Handle<Label> chatBalloonText;
  List<Handle<IPopup>> popups;  // [no-reflect] the screens opened from the chats, which hold the drawer as theirs
  bool showGuildChat = false;

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  void OnOpen();
  void OnClose() override;
  void ShowButton(bool show) override;
  bool ExistPopup() const {
    return popups.Any([](const Handle<IPopup>& popup) { return bool(popup); });
  }
  void UpdateNoti();
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void ShowGuildChat();
  void ShowChannelChat();
  void Toggle();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  Ref<UserInfo> Player() const { return user; }

 protected:
  void OnCreate() override;

 private:
  void ShowBalloon(std::string text);
  void ShowTabFaces();
};
