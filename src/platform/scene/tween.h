#pragma once

#include "platform/scene/easing.h"
#include "platform/scene/node.h"

// A component that motion can fade: a panel, a widget, a sprite.
class Fadable {
 public:
  virtual float GetAlpha() const = 0;
  virtual void SetAlpha(float alpha) = 0;

  // The target itself if it is one, else the first on its node, else the outermost ones below it.
  static List<Handle<Component>> Of(const NodeLike& target);

 protected:
  ~Fadable() = default;
};

// A component that motion can fade and colour. The colour includes the alpha.
class Tintable : public Fadable {
 public:
  virtual Color GetColor() const = 0;
  virtual void SetColor(Color color) = 0;

  static List<Handle<Component>> Of(const NodeLike& target);

 protected:
  ~Tintable() = default;
};

struct TweenState;

// A change over time, begun by one of the static functions and adjusted by chaining:
//   co_await Tween::Scale(icon, 1.2f, 0.3f).Eased(Ease::OutBack).Delay(0.1f);
// It starts from the value found when its delay is over, and at that moment cancels older tweens of the same property
// of the same node. It goes on while its target is inactive and is cancelled when that is destroyed. A cancelled tween
// never completes, but a routine that waits for it goes on.
class Tween {
 public:
  static constexpr int kForever = -1;

  Tween() = default;  // not running

  static Tween Move(const NodeLike& target, Vec3 local_position, float seconds);
  static Tween MoveX(const NodeLike& target, float local_x, float seconds);
  static Tween MoveY(const NodeLike& target, float local_y, float seconds);
  static Tween MoveWorld(const NodeLike& target, Vec3 world_position, float seconds);
  // At even speed along a smooth curve through the local points.
  static Tween Path(const NodeLike& target, const List<Vec3>& points, float seconds);
  static Tween Scale(const NodeLike& target, Vec3 scale, float seconds);
  static Tween Scale(const NodeLike& target, float scale, float seconds);
  // Each local angle takes its shorter way round; RotateBy takes the way given, full turns included.
  static Tween Rotate(const NodeLike& target, Vec3 local_degrees, float seconds);
  static Tween RotateBy(const NodeLike& target, Vec3 degrees, float seconds);
  static Tween Alpha(const NodeLike& target, float alpha, float seconds);
  static Tween Tint(const NodeLike& target, Color color, float seconds);
  // Calls `apply` every frame. It ends with `owner`, so `apply` may capture the owner's `this`.
  static Tween Number(const NodeLike& owner, float from, float to, float seconds, std::function<void(float)> apply);

  // Every tween on the target's node.
  static void CancelAll(const NodeLike& target);
  // Whatever moves the node: position tweens, position tweeners and its spring.
  static void CancelMoves(const NodeLike& target);
  static bool IsAnyRunning(const NodeLike& target);

  Tween Eased(Ease ease) const;  // linear unless set
  Tween Eased(Curve curve) const;
  Tween Delay(float seconds) const;
  Tween Loop(int times = kForever) const;
  Tween PingPong(int round_trips = kForever) const;
  Tween Unscaled() const;  // ignores the time scale
  Tween OnStart(std::function<void()> callback) const;
  Tween OnComplete(std::function<void()> callback) const;

  bool IsRunning() const;
  void Cancel() const;

  RoutineWait operator co_await() const;

 private:
  friend class TweenSystem;
  explicit Tween(Weak<TweenState> state) : state_(std::move(state)) {}

  Weak<TweenState> state_;
};
