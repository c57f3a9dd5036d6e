#pragma once

#include "ui/framework/scene_popup_controller.h"

class Label;
class Picture;
class Widget;

// A shade behind something, which fades in and out. It shares its node with a widget.
class BlackBlocker : public Component {
 public:
  float alpha = 1;
  float time = 0.25f;
  bool afterDeactivate = false;  // Off then hides the node, even if On follows

  void On();
  void Off();
  void Deactivate() { SetActive(false); }
};

// A notice that its tweeners bring in and take away: the hub's toast, the result of a purchase.
class NotiPopupView : public ScenePopupController {
 public:
  Handle<Label> label;           // [optional]
  Handle<Label> titleText;       // [optional]
  Handle<Node> exitBtn;          // [optional]
  Handle<BlackBlocker> blocker;  // [optional]
  Handle<Node> checkObj;         // [optional]
  Value extra;

  // Without a text the label keeps its own.
  virtual void SetData(const std::optional<std::string>& text, Callback yesAct = {}, Callback noAct = {},
                       const Value& extraData = {});
  virtual void SetData(const std::string& title, const std::string& text, Callback yesAct, Callback noAct,
                       const Value& extraData);
  // As a toast, from the template <Toast>. An empty text shows nothing.
  void ShowToast(const std::string& text, float posY, float showTime);
  void SetTitle(const std::string& title);
  void ShowExitBtn(bool show);
  void SetCheckAction(std::function<void(bool)> action, bool check);

  void Hide() { SetActive(false); }
  void OnYesClick();
  void OnNoClick();
  void ToggleCheck();

 protected:
  void OnEnable() override { ShowExitBtn(false); }

 private:
  Callback yesA;
  Callback noA;
  std::function<void(bool)> checkA;
};

// The notice of the gems that came out of a broken one.
class GemBreakSuccessPopup : public NotiPopupView {
 public:
  List<Handle<Picture>> textures;

  void Apply(const List<Value>& gems);
};
