#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class Label;
class TextInput;
struct UserInfo;

// "NicknamePopup". The first name is free and cannot be skipped; a change costs gems.
class NicknameWindow : public ScenePopupController {
 public:
  static constexpr std::string_view INVALID_CHARS = "[]#\n";

  Handle<TextInput> nameInput;
  Handle<Button> okBtn;
  Handle<Button> okCashBtn;
  Handle<Button> cancelBtn;
  Handle<Label> price;

  void Init(const Ref<UserInfo>& user, Callback onClose = {});
  void OnChange();
  void OnSummit();
  void Close() override;
  bool CanClose() override;

  static bool IncludeEmoji(std::string_view text);  // any character beyond the basic plane

 private:
  void OnReply(bool success, Dict& reply);

  bool freeChange = true;
  Ref<UserInfo> user;
  Callback onClose;
};
