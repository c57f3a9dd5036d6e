#pragma once

#include "platform/scene/node.h"

class Button;
class UIRadioButtonGroup;

// One choice of the UIRadioButtonGroup around it.
class UIRadioButton : public Component {
 public:
  Handle<Node> selected;           // shown while it is chosen
  Handle<Button> button;           // [optional]
  Handle<UIRadioButtonGroup> mom;  // [optional] set by the group
  int idx = 0;

  void Init(const Handle<UIRadioButtonGroup>& group, int index);
  void SetState(bool select) { selected->SetActive(select); }
  void SetEnable(bool enabled);
  void Select();
};

// Of the radio buttons below it, at most one is chosen.
class UIRadioButtonGroup : public Component {
 public:
  void Select(int idx);  // ignores one that does not exist
  void DeselectAll();
  int GetSelectedIdx();                   // -1 for none
  void SetEnable(const List<int>& idxs);  // these and no others

 private:
  friend class UIRadioButton;
  const List<Handle<UIRadioButton>>& Buttons();

  int selectedIdx = -1;
  List<Handle<UIRadioButton>> buttons;
};
