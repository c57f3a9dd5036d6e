#pragma once

#include "platform/scene/easing.h"
#include "platform/scene/node.h"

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
