#pragma once

#include "platform/render/drawable.h"

// The point of a widget that stands on its node.
enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
Vec2 PivotFraction(Pivot pivot);  // (0, 0) is the lower left corner

// Ties one line of a widget to the rectangle around it: `relative` of the way across or up that, plus `absolute`.
struct AnchorLine {
  bool used = false;
  float relative = 0;
  float absolute = 0;

  bool operator==(const AnchorLine&) const = default;
};

// Two opposite edges stretch the widget; one edge, or the centre, only places it.
struct Anchors {
  AnchorLine left, right, centerX;
  AnchorLine bottom, top, centerY;

  static Anchors Parse(std::string_view text);  // as in a scene file; throws
  bool HoldsX() const { return left.used || right.used || centerX.used; }
  bool HoldsY() const { return bottom.used || top.used || centerY.used; }
  bool StretchesX() const { return left.used && right.used; }
  bool StretchesY() const { return bottom.used && top.used; }
  bool operator==(const Anchors&) const = default;
};

// A rectangle of the interface, in design units; by itself an invisible one. Its alpha fades all that is below it.
//
// Anchors move the node only when their outcome changes, so an anchored widget can be tweened or dragged away.
class Widget : public Drawable {
 public:
  Pivot pivot = Pivot::Center;
  Anchors anchors;
  Handle<Widget> anchorTo;  // [optional] the nearest widget above it, or else the screen, unless set
  int depth = 0;            // added to its parent's; higher is in front, and equals are drawn in scene order
  float grow = 0;           // its share of the spare room in a row or column
  float growFrom = 0;       // the size that its share is added to; where they do not fit, they stand out of the row
  // Whether it catches the pointer. Unless set, it does when its node has a PointerListener.
  std::optional<bool> touchable;
  float touchMargin = 0;  // reaches this far beyond its rectangle
  bool gray = false;      // with all that is below it
  float shade = 1;        // darkens it, likewise

  Vec2 Size() const;
  float Width() const { return Size().x; }
  float Height() const { return Size().y; }
  // A side that was set no longer follows the content.
  void SetSize(Vec2 size);
  void SetWidth(float width);
  void SetHeight(float height);
  // The sides as they were set, none for one that follows the content: for code that fixes a widget's size for a
  // while and then gives it back.
  struct SetSides {
    std::optional<float> width, height;
  };
  SetSides GetSetSides() const { return {width_, height_}; }
  void RestoreSides(const SetSides& sides);
  // Keeps the rectangle where it is, by moving the node.
  void SetPivot(Pivot value);

  virtual Rect LocalRect() const;
  Vec3 WorldCenter() const { return GetNode()->ToWorld(Vec3::From(LocalRect().Center())); }
  // The upright rectangle around it in another node's space; in the world's for an empty one.
  Rect BoundsIn(const NodeLike& space) const;
  // The same around all active widgets on and below `content`. Empty when there are none.
  static std::optional<Rect> BoundsOf(const NodeLike& content, const NodeLike& space);
  static Widget* On(const Node& node);  // the node's first widget, or null

  // Anchors and layouts are settled once a frame, before drawing. This settles them now, for code that needs to
  // measure what it has just changed.
  void UpdateLayout();
  // Puts it back on its anchors after code has moved it.
  void ResetToAnchors();

  // What a tool reads off it.
  virtual std::string ShownText() const { return {}; }

  bool SetAttribute(const SceneAttribute& attribute) override;
  void OnLoaded() override;
  void CopyFrom(const Component& original, const CopyMap& map) override;
  Widget* AsWidget() final { return this; }
  void Enter(DrawScope& scope) override;

 protected:
  // The size that its content asks for, given the sides that are fixed; those of the answer are ignored.
  virtual std::optional<Vec2> ContentSize() const { return std::nullopt; }
  // Before and after its children are placed. True from the second has them placed once more.
  virtual void BeforeChildren(const Rect& around) { FollowAnchors(around); }
  virtual bool AfterChildren() { return false; }
  void FollowAnchors(const Rect& around);

  // BoundsOf that takes a widget with a size to stand for all that is below it.
  static std::optional<Rect> OuterBoundsOf(const Node& content, const Node& space);
  std::optional<float> FixedWidth() const { return width_; }
  std::optional<float> FixedHeight() const { return height_; }
  // What its children are anchored to.
  Rect PivotRect() const;

 private:
  friend class LayoutPass;

  std::optional<float> width_, height_;
  std::optional<float> anchored_x_, anchored_y_;  // where the anchors last put the node
};
