#pragma once

#include "platform/scene/node.h"

class Label;
class Panel;
class Widget;

// Components that copy one property of one thing to another in every frame. Those with a `follow` and a `follower`
// remove themselves when either is gone; `follower` is on their own node unless set.

class WidgetFollower : public Component {
 public:
  Handle<Widget> follow;
  Handle<Widget> follower;  // [optional]

  Color FollowerColor() const;  // what the follower is given

 protected:
  WidgetFollower() = default;
  void OnFirstFrame() override;
  void Follow();
  virtual Color Derive(Color followed) const = 0;

 private:
  void OnFrame() override { Follow(); }
};

class ColorFollower : public WidgetFollower {
 public:
  float colorRatio = 1;  // also of the alpha

 protected:
  Color Derive(Color followed) const override;
};

// Changes its colour in the proportion in which the followed one has changed.
class ColorSmartFollower : public WidgetFollower {
 public:
  Color followStartColor;
  Color followerStartColor;

  void SetFollowerColor(Color color);

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  Color Derive(Color followed) const override;
};

// Half way between the followed colour and white.
class HalfColorFollower : public WidgetFollower {
 protected:
  Color Derive(Color followed) const override { return Lerp(followed, Color{}, 0.5f); }
};

class TextFollower : public Component {
 public:
  Handle<Label> follow;
  Handle<Label> follower;  // [optional]

 protected:
  void OnFirstFrame() override;

 private:
  void OnFrame() override;
};

class ScaleFollower : public Component {
 public:
  Handle<Node> follow;
  Handle<Node> follower;  // [optional]

 protected:
  void OnFirstFrame() override;

 private:
  void OnFrame() override;
};

class DepthFollower : public Component {
 public:
  Handle<Widget> widget;
  Handle<Panel> follow;

 private:
  void OnFrame() override;
};

// Keeps its node at a target, and hides with it.
class PositionFollow : public Component {
 public:
  Handle<Node> target;   // [optional]
  Vec3 offset;           // in the world
  float damping = 0.1f;  // about the seconds by which it lags; 0 for not at all
  Vec3 currVel;
  bool DieAfterArrive = false;

 private:
  void OnLateFrame() override;
};

class PositionFollowLocal : public Component {
 public:
  Handle<Node> target;
  float ratio = 1;

 private:
  void OnLateFrame() override;
};

// These fade their node's widget as `toCalculate` moves away from `standard`.
class AlphaByPos : public Component {
 public:
  Handle<Node> toCalculate;
  float standard = 0;
  float ratio = 1;

 protected:
  AlphaByPos() = default;
  void FadeFor(float coordinate);
};

class AlphaByPosX : public AlphaByPos {
 private:
  void OnFrame() override { FadeFor(toCalculate->LocalPosition().x); }
};

class AlphaByPosY : public AlphaByPos {
 private:
  void OnFrame() override { FadeFor(toCalculate->LocalPosition().y); }
};

// Tilts its node with a camera's pitch.
class CameraFacing : public Component {
 public:
  Handle<Node> cam;  // [optional]

 private:
  void OnLateFrame() override;

  float prevX = std::numeric_limits<float>::lowest();
};

// One step of a critically damped spring that takes about `smoothTime` to arrive, and never overshoots.
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float seconds);
