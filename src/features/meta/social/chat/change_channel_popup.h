#pragma once

#include "ui/framework/popup_controller.h"

class TextInput;

// A channel typed by name, inside its owner's screen. The text goes to the owner trimmed, an empty one too.
class ChangeChannelPopup : public PopupController {
 public:
  Handle<TextInput> inputBox;
  Handle<Node> board;                         // rises while the input has the focus, above the keyboard
  std::function<void(std::string)> onSummit;  // [no-reflect]
  bool isSelected = false;

  using PopupController::Open;
  void Open(const PopupListener& listener, std::function<void(std::string)> summit);
  void OnSummit();

 protected:
  void OnFrame() override;
};
