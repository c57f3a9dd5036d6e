#pragma once

#include "platform/widgets/input.h"

class ScrollView;
class Widget;

// Turns drags on its widget into swipes, by distance or by speed, in design units. It shares the area with scroll
// views: a drag along its axis is its own, one across is theirs. On the vertical axis "right" is up.
class SwipeChecker : public Component, public PointerListener {
 public:
  static constexpr float TRIGGER_DIST = 200;
  static constexpr float TRIGGER_SPEED = 10;  // a second

  bool isVertical = false;
  Signal<> onPress;
  Signal<> onLeft;
  Signal<> onRight;
  Signal<> onDragEnd;  // a drag ended that was no swipe
  Signal<float> onDrag;
  List<Handle<ScrollView>> scrollViews;
  float CHECK_TIME = 0.2f;  // the speed is measured over so many seconds
  // The whole screen in design units, which the first SwipeCheckerHelper measures; until then swipes count pixels.
  static inline Vec2 screenSize;

  void OnPress(bool down) override;
  bool TakesDrag(Vec2 direction) override;
  void OnDrag(Vec2 delta) override;
  void OnDragEnd() override;

  static float GetThreshold();                     // how far a touch goes before it is a drag, in pixels
  static float GetTotalMoveLength(bool vertical);  // of the present touch since it went down, in pixels
  bool CheckSpeed() const;                         // the touch went past the threshold along the axis
  float ConvertDelta(float dx, float dy) const;    // pixels along the axis, in design units

 protected:
  void OnEnable() override { waitDragEnd = nullptr; }
  void OnDestroy() override;

 private:
  struct Step {
    double time;
    float delta;
  };

  float Along(Vec2 movement) const { return isVertical ? movement.y : movement.x; }
  float Across(Vec2 movement) const { return isVertical ? movement.x : movement.y; }
  Handle<ScrollView> GetDraggingScrollView() const;
  bool YieldsToScrollView();
  void AddDelta(float delta);

  Handle<ScrollView> waitDragEnd;  // it owns the present drag
  List<Step> recentDelta;          // the steps of the last CHECK_TIME seconds
  float totalRecentDelta = 0;
  float recentSpeed = 0;
};

// Tells the swipe checkers how large the screen is in design units, once, from a widget that covers all of it.
class SwipeCheckerHelper : public Component {
 public:
  Handle<Widget> fullScreenWidget;

 protected:
  void OnFirstFrame() override;
};

// Lets a swipe also start on a widget that lies in front of the checker.
class MessagePasser : public Component, public PointerListener {
 public:
  Handle<SwipeChecker> target;

  void OnPress(bool down) override { target->OnPress(down); }
  bool TakesDrag(Vec2 direction) override { return target->TakesDrag(direction); }
  void OnDrag(Vec2 delta) override { target->OnDrag(delta); }
  void OnDragEnd() override { target->OnDragEnd(); }
};
