#pragma once

#include "platform/widgets/input.h"

class ScrollView;
class Widget;

// Behaviours that follow the rows of a scroll view.

// The band of world heights, bottom and top, that a marker over a scroll view keeps to: the view's height about
// `middle` (the view's own middle without one), widened by the offsets in the view's units.
std::pair<float, float> ScrollBand(const Handle<ScrollView>& view, const Handle<Node>& middle, float maxYOffset,
                                   float minYOffset);

// A marker that stays level with a row, and waits at the view's edge while the row is out of sight.
class TrackListItem : public Component {
 public:
  Handle<ScrollView> scrollView;
  Handle<Node> scrollParent;  // [optional] level with the middle of the view
  float scrollMaxYOffset = 0;
  float scrollMinYOffset = 0;
  Handle<Node> targetObj;  // [optional] without one it waits at the bottom

  void Track();  // now, instead of at the end of the frame
  void GoToMaxPos();

 private:
  void OnLateFrame() override { Track(); }
  std::pair<float, float> Limits() const;
};

// A marker that stays beside a column of a sideways strip, and waits at the strip's edge while the column is out of
// sight. It keeps its own height.
class TrackListItemHorizontal : public Component {
 public:
  Handle<ScrollView> scrollView;
  Handle<Node> targetObj;  // [optional] without one it waits at the left

  void Track();  // now, instead of at the end of the frame

 private:
  void OnLateFrame() override { Track(); }
};

// A vertical bar filled from its bottom up to such a marker, or to the top of the view once its target is the top
// one.
class TrackItemVerticalProgressBar : public Component {
 public:
  Handle<ScrollView> scrollview;
  Handle<Widget> progressFG;  // pivot at its bottom: its height is the fill
  Handle<TrackListItem> cursor;

  // No target leaves the fill empty, the marker at the bottom of the view.
  void Apply(const Handle<Node>& target, bool isTopItem);
  bool FillsToTop() const { return fillToTop; }

 private:
  void OnLateFrame() override;
  bool fillToTop = false;
};

// Stands directly above or below its target.
class TrackObjectCenter : public Component {
 public:
  Handle<Node> target;  // [optional]
  float MaxX = std::numeric_limits<float>::max();
  bool OnlyRepositionOnStart = true;

  void Reposition();

 protected:
  void OnFirstFrame() override { Reposition(); }

 private:
  void OnFrame() override;
};

// On something inside two scroll views: the first movement decides which of them a drag scrolls.
class UISwapDragScrollView : public Component, public PointerListener {
 public:
  Handle<ScrollView> horizontalScrollView;
  Handle<ScrollView> verticalScrollView;

  void OnPress(bool down) override;
  bool TakesDrag(Vec2 direction) override;
  void OnDrag(Vec2 delta) override;
  void OnDragEnd() override { Release(); }

 protected:
  void OnDisable() override { Release(); }

 private:
  void Release();

  Handle<ScrollView> curScrollView;
};

// Shows things that a panel cannot clip only while their widget lies wholly inside its own.
class ClippingChecker : public Component {
 public:
  struct TargetInfo : Object {
    Handle<Widget> widget;
    Handle<Node> target;
  };

  List<Ref<TargetInfo>> targets;

  void Add(const Handle<Widget>& widget, const Handle<Node>& object);
  void Remove(const Handle<Widget>& widget, const Handle<Node>& object);
  void Clear() { targetList.Clear(); }
  void StopClipping();  // shows them all for good

 protected:
  void OnFirstFrame() override;

 private:
  void OnLateFrame() override;

  List<std::pair<Handle<Widget>, Handle<Node>>> targetList;
  Handle<Widget> myWidget;  // the window the targets must lie in
};
