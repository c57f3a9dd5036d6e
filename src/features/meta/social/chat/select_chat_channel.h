#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class ChannelChat;
class LayoutContainer;
class Widget;

// "SelectChatChannel": one button for each channel of the world chat; the one the player is in is marked and closed.
class SelectChatChannel : public ScenePopupController {
 public:
  static constexpr float kBoardPadding = 144;

  Handle<Widget> board;
  Handle<LayoutContainer> grid;
  Handle<Node> buttonTemplate;
  List<Handle<Button>> created;
  Handle<ChannelChat> channelChat;  // [no-reflect]

  void Init(const List<std::string>& channels, const std::string& current, const Handle<ChannelChat>& chat);
  void OnSelect(const Handle<Node>& button);
};
