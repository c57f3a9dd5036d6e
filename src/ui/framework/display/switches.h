#pragma once

#include "platform/scene/node.h"

class Label;
class Sprite;

// A tab or filter button whose screen decides which one of a group is selected.
class ToggleBtnBase : public Component {
 public:
  int Idx = -1;
  Handle<Sprite> button;          // [optional]
  List<Handle<Label>> labelList;  // [optional]
  List<Handle<Node>> On;          // [optional]
  List<Handle<Node>> Off;         // [optional]
  Handle<Node> notiRoot;          // [optional] moves between the next two
  Handle<Node> notiOnParent;      // [optional]
  Handle<Node> notiOffParent;     // [optional]
  bool isSelected = false;
  bool changeLabelColor = true;
  Handle<Node> noti;      // [optional]
  Handle<Label> numNoti;  // [optional]
  std::string selected = "new_card_btn_2";
  std::string unSelected = "new_card_btn_1";
  Color selectedColor;
  Color unSelectedColor = Color::Rgb(0xFFE9CF);

  virtual void OnClicked(bool select);
  virtual void SetLabelText(const std::string& text);
  virtual void ToggleBtn();
  virtual void UpdateUI();
  void ShowNoti(bool show, int number = 0);

 protected:
  void OnEnable() override { UpdateUI(); }
};

// Shows one of two groups of nodes.
class OnOffWidget : public Component {
 public:
  bool curState = false;
  List<Handle<Node>> onGroup;   // [optional]
  List<Handle<Node>> offGroup;  // [optional]

  void SetState(bool on);

 protected:
  void OnCreate() override { ShowState(); }

 private:
  void ShowState();
};

// Fades its node in and out.
class OnOffAlpha : public Component {
 public:
  void Show();
  void Hide();
};
