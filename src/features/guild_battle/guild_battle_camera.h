#pragma once

#include "platform/scene/node.h"
#include "platform/widgets/input.h"

class GuildBattle;
class GuildBattleTile;
class ScrollView;
class Widget;

// The camera of the guild battle's map: the flight in from the guild's start, the zoom by wheel and pinch, and the
// spring that brings a tile to the middle. The zoom is the tile layer's scale; the view is the scroll view's scroll.
// It sits on the map's content, so that the wheel over the map zooms instead of scrolling.
class GuildBattleMapCamera : public Component, public PointerListener {
 public:
  static constexpr float kZoomMin = 0.2f;  // farthest
  static constexpr float kZoomMax = 0.5f;  // closest, and where a move to a tile ends
  static constexpr float kMoveStrength = 10;
  static constexpr float kPinchPerPixel = 0.001f;  // zoom per screen pixel the two fingers move apart

  Handle<GuildBattle> screen;  // [optional] found among the parents when not set
  Handle<ScrollView> scrollView;
  Handle<Node> tileMapParent;
  Handle<Widget> mapContent;  // as large as the map is drawn
  Handle<Node> topUIRoot;     // [optional] slid in once the flight has ended
  Handle<Node> bottomUIRoot;  // [optional]
  float startScale = 0.5f;    // the flight's first zoom
  float flightSeconds = 1.2f;
  float curZoomScale = 0.5f;
  float oldZoomScale = 0.5f;
  bool zoomEnable = false;
  bool moving = false;
  Rect mapBounds;  // [no-reflect] of the tiles' places in the tile layer

  void ZoomByUser(float change, bool reposition);
  void Zoom(float zoom, bool reposition);
  void MoveToTile(const Handle<GuildBattleTile>& tile, Vec3 offset);
  void StopMoveToTile();
  Routine StartAnimation(Handle<GuildBattleTile> start);
  Routine OnMoveToTile();

  // The scroll at which the tile layer's point `mapPoint` is in the middle of the view at zoom `zoom`.
  Vec2 ScrollFor(Vec2 mapPoint, float zoom) const;
  Vec2 MapPointAtCentre() const;
  void CentreOn(Vec2 mapPoint);  // at once
  Vec2 ViewSizeInMap() const;    // how much of the tile layer the view holds

  bool OnWheel(float notches) override;

 private:
  void OnCreate() override;
  void OnFrame() override;
  Handle<GuildBattle> Screen() const;
  bool TakesInput() const;
  void Resize();
};
