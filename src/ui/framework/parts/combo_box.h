#pragma once

#include "platform/scene/easing.h"
#include "platform/scene/node.h"
#include "platform/scene/signal.h"

class Label;
class LayoutContainer;
class Panel;
class Widget;

// A drop-down choice: <DropDown onValueChanged="OnSort"> with an <Option text> for each.
class ComboBox : public Component {
 public:
  static constexpr int kAll = -1;

  Handle<Label> selected;  // the header's text
  Handle<Node> arrow;
  Handle<Panel> dropDownPanel;
  Handle<Widget> dropDownBack;
  Handle<Node> all;  // [optional] an option that stands outside the numbering
  Handle<LayoutContainer> grid;
  Handle<Label> selectedHighlight;  // covers the chosen option's text
  Curve animCurve;
  Signal<int> onValueChanged;
  int dropDownHeight = 0;  // 0: down to the last option
  int selectedIndex = kAll;

  bool IsOpen() const { return mIsOpen; }
  int GetSelectedIndex() const { return selectedIndex; }
  void Init(int index);  // tells nobody
  void UpdateSelected();

  void Open();
  void Close();
  void Toggle();
  void OnClick(const Handle<Node>& option);

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDisable() override { Close(); }
  void OnDestroy() override { onValueChanged.Clear(); }

 private:
  Handle<Node> SelectedOption() const;
  Routine CloseOnOutsideTap();

  bool mIsOpen = false;
};

// On each option of a ComboBox.
class ComboBoxOption : public Component {
 public:
  void Choose() { GetInParents<ComboBox>()->OnClick(GetNode()); }
};
