#pragma once

#include "platform/widgets/input.h"

class Button;
class Label;
class LayoutContainer;
class ProgressBar;
class Sprite;
class Widget;

// Shows only the child that stands for the slider's nearest step.
class SliderState : public Component {
 public:
  Handle<ProgressBar> slider;
  int step = 0;  // how many there are, for a slider that does not say

 private:
  void OnFrame() override;

  float value = -1;
};

// Moves against a vertical slider's value, by up to half the widget's height either way.
class SlideThumbSpacer : public Component {
 public:
  Handle<ProgressBar> slider;
  Handle<Widget> widget;

 protected:
  void OnCreate() override { OnFrame(); }

 private:
  void OnFrame() override;
};

// A tab that reports its index.
class TabBtn : public Component {
 public:
  Handle<Sprite> background;  // [optional]
  Handle<Label> title;
  Handle<Node> onSelectedRoot;  // [optional]
  int idx = -1;

  void Apply(const std::string& text, int index, std::function<void(int)> selected);
  void OnSelect();

 protected:
  void OnDestroy() override { onSelected = nullptr; }

 private:
  std::function<void(int)> onSelected;
};

// Marks a widget whose touches also count for the world behind it.
class FallThrough : public Component {
 public:
  static bool CheckFallThrough(const Handle<Node>& selected);
};

// Marks a collider through which no card can be dropped.
class BlockArea : public Component {};

// Reports a press that lasts, wherever the finger moves meanwhile.
class UILongPress : public Component, public PointerListener {
 public:
  static constexpr float HOLD_TIME = 0.5f;

  Signal<> onLongPress;

  void OnPress(bool down) override;
};

// A row of dots, of which the present page's is lit.
class ShowPageDot : public Component {
 public:
  Handle<Sprite> dotTemplate;
  Handle<LayoutContainer> grid;

  void Init(int maxPage);  // adds that many
  void SetPageDot(int page);
  void SetDotAlpha(float a);

 protected:
  void OnCreate() override;

 private:
  List<Handle<Sprite>> createdDots;
};

class ScrollView;

// Makes its widget taller, from the height it was given up to that of its parent, by as much as the scroll view's
// content runs past the view: on a tall screen a list that would scroll stands whole, and a short one keeps the size.
class GrowWithScroll : public Component {
 public:
  Handle<ScrollView> scroll;

 protected:
  void OnCreate() override;

 private:
  void OnLateFrame() override;

  float baseHeight = 0;
};
