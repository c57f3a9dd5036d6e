#pragma once

#include "platform/scene/easing.h"
#include "platform/scene/node.h"

class Grid;
class LayoutContainer;
class Widget;

// Wraps its widget around the content of a grid or table whenever that is laid out.
class GridWrapper : public Component {
 public:
  Handle<LayoutContainer> grid;

  void Resize();

 protected:
  GridWrapper() = default;
  // `content` is in the space of the grid's parent.
  virtual void Wrap(Widget& widget, const Rect& content) = 0;
  void MoveTo(Vec3 positionBesideGrid);
  Vec3 PositionBesideGrid() const;
  void OnCreate() override;
};

class AutoResizeWithGrid : public GridWrapper {
 public:
  Vec2 padding;  // on each side
  Vec3 offset;

 protected:
  void Wrap(Widget& widget, const Rect& content) override;
};

class ResizeWithGrid : public GridWrapper {
 public:
  Vec2 paddingX;  // left and right
  Vec2 paddingY;  // below and above
  bool onlyHeight = false;
  bool repositionCenter = true;

 protected:
  void Wrap(Widget& widget, const Rect& content) override;
};

// Gives a grid as many columns as fit in a widget, once.
class GridColumnCountAuto : public Component {
 public:
  Handle<Widget> standard;
  Handle<Grid> target;

 protected:
  void OnFirstFrame() override;
};

// Marks what belongs to the landscape layout, which the game does not use.
class HorzView : public Component {
 protected:
  void OnCreate() override { Destroy(GetNode()); }
};

// Spaces its node's children evenly along a curve. Call Init, then RePosition whenever they change.
class BezierGrid : public Component {
 public:
  enum class CurveType { Linear, Quadratic, Cubic, Custom };

  bool hideInactive = false;
  CurveType curveType = CurveType::Linear;
  List<Handle<Node>> pointList;  // two, three or four control points
  // The custom curve rises evenly from `start` to `end` while `ac` takes it sideways.
  Handle<Node> start;  // [optional]
  Handle<Node> end;    // [optional]
  Curve ac;
  bool updateNow = false;  // measures and lays out again on the next frame

  // The curve is measured once, and again only with `clearDestination`.
  void Init(Callback repositionCallback = {}, bool clearDestination = false);
  void RePosition();
  List<Handle<Node>> GetChildList() const;
  // The last sampled point before the one that lies `distance` further along.
  int GetNearDestinationIndex(int startIndex, float distance) const;

 protected:
  void OnDestroy() override { OnReposition = nullptr; }

 private:
  void OnFrame() override;
  Vec2 CalcPos(float t) const;
  void SetDestinationList();

  Callback OnReposition;
  List<Vec2> destinationList;
  float totalLength = 0;
};
