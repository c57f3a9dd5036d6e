#pragma once

#include "platform/scene/node.h"
#include "platform/scene/signal.h"

class TextInput;
class Widget;

// A text field that filters a list by name: the typed text is kept without blanks and in lower case, and a button
// empties it. The template "SearchField".
class SearchInputField : public Component {
 public:
  Handle<TextInput> input;
  Handle<Widget> clearInputButton;
  Signal<> onChange;       // after every change of the text
  std::string searchText;  // the typed text in search form

  void OnChange();
  void ClearSearchTxt();
  // Whether a name, already in search form, passes: every name does while the field is empty.
  bool IsSearched(std::string_view candidate) const;

 protected:
  void OnCreate() override;
  void OnDestroy() override { onChange.Clear(); }
};
