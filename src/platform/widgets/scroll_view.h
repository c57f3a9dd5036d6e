#pragma once

#include "platform/widgets/input.h"
#include "platform/widgets/panel.h"

enum class Movement { Horizontal, Vertical, Unrestricted };

// A clipping panel whose content is dragged, thrown and wheeled. Scrolling moves its node, and its `clipOffset` the
// other way, so the window stays where it is. Disabled, it still clips but stands still.
class ScrollView : public Panel, public PointerListener {
 public:
  ScrollView();

  Movement movement = Movement::Vertical;
  Pivot contentPivot = Pivot::TopLeft;  // where the content starts, and where it rests when it is too small to scroll
  bool draggable = true;
  bool dragWhenFitting = false;
  bool restrictWithinPanel = true;
  bool showBar = true;
  Signal<> onDragStarted;
  Signal<> onDragFinished;
  Signal<> onMoved;
  Signal<> onStoppedMoving;

  // The point of the content that is in the middle of the window, counted from where it is before any scrolling.
  Vec2 Scroll() const { return clipOffset; }
  void SetScroll(Vec2 scroll);
  // 0..1 across what can be scrolled, from the left and from the top.
  Vec2 ScrollFraction();
  void SetScrollFraction(Vec2 fraction);
  void ResetPosition();  // to `contentPivot`
  void RestrictWithinBounds(bool instant = true);

  void SpringTo(Vec2 scroll, float strength = 8, std::function<void()> on_rest = {});
  Vec2 ScrollToCenter(const NodeLike& content) const;  // the scroll that has it in the middle
  // As near to the middle as the content's ends allow; at once for a strength of 0.
  void Reveal(const NodeLike& content, float strength = 8);
  void StopMoving();
  void StopSpring();  // a throw under way goes on

  bool IsDragging() const { return dragging_; }
  Vec2 Momentum() const { return velocity_; }  // of the scroll, in units a second
  bool CanScroll();
  Rect ContentBounds() const;  // in its node's space
  // How far the content is held past its ends: y is above 0 while it is pulled down past its top, below 0 while it is
  // pulled up past its end.
  Vec2 Overscroll() const;

  bool TakesDrag(Vec2 direction) override;
  void OnDragStart() override;
  void OnDrag(Vec2 delta) override;
  void OnDragEnd() override;
  bool OnWheel(float notches) override;
  void Place(DrawScope& scope) const override;
  void Draw(Canvas& canvas) override;

 protected:
  void BeforeChildren(const Rect& around) override;
  bool AfterChildren() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Flight {
    Vec2 target;
    float strength;
    std::function<void()> onRest;
  };

  void OnLateFrame() override;
  void Coast(float seconds);
  void MoveTo(Vec2 scroll);  // and keeps it as the chosen scroll
  void Show(Vec2 scroll);
  Vec2 Axes() const;
  Rect Range() const;  // of the scroll
  Vec2 Clamped(Vec2 scroll) const;

  Rect content_;  // as last measured
  Rect window_;   // the same
  // The scroll last chosen, by a finger or by code, or where new content held it. A window that grows holds what is
  // shown within the content's ends for as long as it must, and the chosen scroll comes back when the window shrinks.
  Vec2 kept_;
  Vec2 velocity_;
  Vec2 dragged_;  // in this frame
  std::optional<Flight> flight_;
  float bar_alpha_ = 0;
  bool dragging_ = false;
  bool moving_ = false;
  bool at_start_ = true;  // nothing has scrolled it yet, so it follows `contentPivot`
};

// On the container inside a scroll view: after a drag, brings the nearest child to the middle.
class CenterOnChild : public Component {
 public:
  float springStrength = 8;
  float nextPageThreshold = 40;   // a drag this long turns the page although the old one is still the nearest
  Signal<Handle<Node>> onCenter;  // when a child is chosen
  Signal<> onFinished;            // when it has arrived

  Handle<Node> Centered() const { return centered_; }
  void CenterOn(const NodeLike& child, bool instant = false);
  void Recenter();

 protected:
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  Handle<ScrollView> View() const;
  Handle<Node> Nearest(Vec2 scroll) const;
  void AfterDrag();

  Handle<Node> centered_;
};
