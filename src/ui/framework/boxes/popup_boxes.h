#pragma once

#include "platform/render/text/text_layout.h"
#include "ui/framework/scene_popup_controller.h"

class Label;
class ScrollView;
class Widget;

// "PopupBox": a text and one button. Every way of closing it runs its action.
class OkPopupBox : public ScenePopupController {
 public:
  static constexpr int kLongestText = 1500;

  Handle<Label> label;
  Handle<Node> tooltipBtnRoot;
  Handle<Label> tooltipBtnText;
  bool NeverClose = false;  // it then runs its action on every press

  void SetText(const std::string& text, Callback action = {});
  void SetAlignment(TextAlignment alignment);
  void SetTooltip(const std::string& buttonText, Callback action);

  void TooltipClicked();
  void OnOkay() { Close(); }
  void Close() override;

 protected:
  void OnCreate() override;

 private:
  Callback okAction;
  Callback tooltipClicked;
};

// "ScrollPopupBox": the same for a long text. Only its button runs the action.
class OkScrollPopupBox : public ScenePopupController {
 public:
  Handle<Widget> innerBox;
  Handle<Label> label;
  Handle<ScrollView> scrollView;

  void SetText(const std::string& text, Callback action = {});
  void SetHeight(int height);
  void OnOkay();

 private:
  Callback okAction;
};

// "YesNoPopupBox": a question. Every way of closing it but the yes button is a no.
class YesNoPopupBox : public ScenePopupController {
 public:
  Handle<Label> desc;
  Handle<Label> yesBtnText;
  Handle<Label> noBtnText;
  Handle<Node> tooltipBtnRoot;   // [optional]
  Handle<Label> tooltipBtnText;  // [optional]

  void Apply(const std::string& text);
  void Apply(const std::string& text, Callback yes, Callback no);
  void SetAlignment(TextAlignment alignment);
  void SetTooltip(const std::string& buttonText, Callback action);
  void SetYesText(const std::string& key);
  void SetNoText(const std::string& key);

  void TooltipClicked();
  void OnYesClicked();
  void OnNoClicked() { Close(); }
  void Close() override;

 protected:
  void OnCreate() override;

  bool yesClicked = false;

 private:
  Callback yesAction;
  Callback noAction;
  Callback tooltipClicked;
};

// "YesNoWithCheckPopupBox": a question with a box to tick, such as "do not ask again". A no takes the tick back.
class YesNoWithCheckPopupBox : public YesNoPopupBox {
 public:
  Handle<Node> checkObj;  // [optional] the tick
  Handle<Label> checkText;

  using YesNoPopupBox::Apply;
  void Apply(const std::string& text, Callback yes, Callback no, std::function<void(bool)> checkAction,
             bool firstCheck);
  void SetCheckAction(std::function<void(bool)> action, bool check);
  void SetCheckText(const std::string& key);

  void ToggleCheck();
  void Close() override;

 private:
  std::function<void(bool)> checkA;
};
