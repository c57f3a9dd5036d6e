#pragma once

#include "ui/framework/scene_popup_controller.h"

struct UserInfo;

// The pause menu of a battle. Whether the battle is really left is for the screen that opened it to decide.
class ExitOptionPopup : public ScenePopupController {
 public:
  Ref<UserInfo> user;  // set by the opener

  void OnOpen(const Ref<UserInfo>& player) { user = player; }
  void OnOption();
  void OnQuit() { Send(EPopupMsg::OnQuit); }
};
