#pragma once

#include "platform/widgets/input.h"

// What the world map's camera looks at. The player drags it; it coasts, and keeps within bounds that suit the screen.
// In a scene: <Record field="defaultSetting" top="900" bottom="-900" .../>.
class DraggableTarget : public Component {
 public:
  // In the space of the target's parent.
  struct BoundInfo : Object {
    float top = 0;
    float bottom = 0;
    float left_4x3 = 0;
    float right_4x3 = 0;
    float left_16x9 = 0;
    float right_16x9 = 0;
    float left = 0;  // in use; see Init
    float right = 0;
    float topLimit = std::numeric_limits<float>::max();

    virtual void Init();  // for the screen's present shape
    float Top() const { return std::min(top, topLimit); }
    float Left() const { return left; }
    float Right() const { return right; }
    float Bottom() const { return bottom; }
  };
  struct Settings : BoundInfo {
    float camAngle = 0;
    float camDist = 0;
    Vec2 dragScale{1, 1};
    bool useSpringBound = false;
    Ref<BoundInfo> springBound = New<BoundInfo>();  // as far as the rubber band stretches

    void Init() override;
  };
  enum class ESettingType { Default, ZoomIn };
  enum class CheckDirection { Vertical, Horizontal, Both };
  enum class DragEffect { None, Momentum, MomentumAndSpring };

  Ref<Settings> defaultSetting = New<Settings>();
  Ref<Settings> zoomInSetting = New<Settings>();
  Ref<Settings> currentSetting;  // [optional]
  bool smoothDragStart = true;   // the first step of a drag moves nothing
  float momentumAmount = 35;     // in hundredths
  DragEffect dragEffect = DragEffect::MomentumAndSpring;
  float heightScale = 1;
  std::function<void(Vec3)> afterDragCallback;  // [no-reflect] told the local position in every frame without a press

  void InitSetting() { ChangeSetting(ESettingType::Default); }
  void ChangeSetting(ESettingType type);
  void Press(bool down);
  void Drag(Vec2 delta);
  void StopSpring();

  Vec3 CalculateConstrainOffset(const BoundInfo& bounds, CheckDirection direction) const;
  bool ConstrainToBounds(bool immediate, CheckDirection direction);  // false when it was inside

 protected:
  void OnCreate() override;
  void OnFirstFrame() override { InitSetting(); }
  void OnDisable() override;
  void OnDestroy() override { afterDragCallback = nullptr; }

 private:
  void OnFrame() override;
  void Move(Vec2 step);
  void StopAt(const BoundInfo& bounds);
  bool Springs() const { return dragEffect == DragEffect::MomentumAndSpring; }

  bool pressed_ = false;
  bool drag_started_ = false;
  Vec2 momentum_;
};

// A touch area that drags a DraggableTarget.
class DragTarget : public Component, public PointerListener {
 public:
  Handle<DraggableTarget> target;  // [optional]

  void OnPress(bool down) override;
  void OnDrag(Vec2 delta) override;

 private:
  bool Forwards() const;
};

// A touch area that turns a camera a little to either side.
class DragCameraRot : public Component, public PointerListener {
 public:
  Handle<Node> cam;

  void OnDrag(Vec2 delta) override;
};
