#pragma once

#include "platform/widgets/input.h"
#include "ui/framework/popup_controller.h"

class Button;
class Label;
class TextInput;
class Widget;
struct CloudResult;
struct UserInfo;

// A pop-up around one input. Its board makes room for a keyboard on the screen while the input is selected.
class TypingPopup : public PopupController {
 public:
  Handle<TextInput> inputBox;
  Handle<Widget> board;

 protected:
  TypingPopup() = default;
  std::string TrimmedInput() const;

 private:
  void OnFrame() override;

  bool isSelected = false;
};

// Reports the Backspace key of the input on its node, also when there is nothing to erase.
class BackspaceWatcher : public Component, public KeyListener {
 public:
  Signal<> onBackspace;

  void OnText(const std::string&) override {}
  bool OnKey(Key key) override;

 protected:
  void OnDestroy() override { onBackspace.Clear(); }
};

// Collects a login code, a character to a box.
class InputAuthCode : public TypingPopup {
 public:
  List<Handle<Label>> labels;
  Handle<Label> desc;
  Handle<Node> mobileIcon;  // [optional] the marks of where a code is made; only the second is shown
  Handle<Node> steamIcon;   // [optional]
  Handle<Node> focus;

  using PopupController::Open;
  void Open(const PopupListener& listener, std::function<void(const std::string&)> onCode);
  void ResetInput();

  void OnChange();
  void OnSummit();
  void OnBackspace();
  void OnPressInputBox(int index);

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void Empty();
  void MoveFocus(int index);
  void SelectInput();

  std::function<void(const std::string&)> callback;
  int focusIndex = 0;  // one past the last box once all are filled
};

class InputCouponCode : public TypingPopup {
 public:
  Handle<Button> okBtn;

  using PopupController::Open;
  void Open(const Handle<class ScenePopupController>& screen, const Ref<UserInfo>& player);
  void OnChange();
  void OnSummit();

 private:
  void OnReply(const CloudResult& result);

  Ref<UserInfo> user;
  Handle<ScenePopupController> listener;
};

class InputEmailAddress : public TypingPopup {
 public:
  Handle<Button> okBtn;
  Handle<Node> agreeForKoreaRoot;
  Handle<Node> agreeForKorea;  // the tick

  using PopupController::Open;
  void Open(const PopupListener& listener, std::function<void(const std::string&)> onAddress);
  void OnChange();
  void OnSummit();
  void ToggleAgreeForKorea() { agreeForKorea->SetActive(!agreeForKorea->IsActive()); }

 private:
  std::function<void(const std::string&)> callback;
  bool expanded = false;
};

// Waits while the player opens the link in a confirmation mail. Its opener closes it once that has worked.
class WaitEmailAuth : public PopupController {
 public:
  Handle<Label> desc;

  using PopupController::Open;
  void Open(const PopupListener& listener, const std::string& address, Callback onConfirmed);
  void OK();
  void ReqClose() override;
  void ClosePopup();
  void Close() override;

 private:
  Callback action;
  bool waiting = true;
};
