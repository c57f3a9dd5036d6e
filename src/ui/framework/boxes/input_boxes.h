#pragma once

#include "ui/framework/popup_controller.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class Grid;
class Label;
class TextInput;
class Widget;

// "TextInputPopup": asks for a line of text and sends it to its father as EPopupMsg::TextInput. The father closes it.
class TextInputPopup : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<Label> desc;
  Handle<TextInput> nameInput;
  Handle<Button> okBtn;

  void OnChange();
  void OnSummit();

 protected:
  void OnCreate() override { OnChange(); }
};

// The same inside another screen, from the template <InputBox>. It hands over the trimmed text and closes.
class InputStringPopup : public PopupController {
 public:
  Handle<TextInput> inputBox;
  Handle<Button> okBtn;

  using PopupController::Open;
  void Open(const PopupListener& listener, std::function<void(std::string)> onSubmit);
  void OnChange();
  void OnSubmit();

 private:
  std::function<void(std::string)> _onSubmit;
};

// The settings' list of languages, from the template <LanguageList>.
class SelectLanguage : public PopupController {
 public:
  Handle<Widget> board;
  Handle<Grid> grid;
  Handle<Button> rowTemplate;  // with a label, and a child "Selected"

  void OnLanguage(const std::string& language);

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  List<Handle<Button>> created;
};
