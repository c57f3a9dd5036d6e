#pragma once

#include "platform/scene/node.h"

// Draws its node toward a point, fast at first and slowing down, and disables itself on arrival. Disabling it earlier
// cancels the move; `target` stays readable either way.
class Spring : public Component {
 public:
  Vec3 target{0, 0, 0};
  float strength = 10;  // the distance shrinks to 1/e in 1/strength seconds
  bool worldSpace = false;
  bool ignoreTimeScale = false;
  // It has arrived within this distance; 0 means a thousandth of the way it had to go.
  float threshold = 0;

  // Sends the node's spring, added if need be, on a new move. The move it replaces never reports arrival.
  static Handle<Spring> Move(const NodeLike& node, Vec3 local_target, float strength,
                             std::function<void()> on_rest = {});
  static Handle<Spring> MoveWorld(const NodeLike& node, Vec3 world_target, float strength,
                                  std::function<void()> on_rest = {});
  static void Cancel(const NodeLike& node);

  // Moves `from` toward `to` as a spring of that strength does in `seconds`.
  static Vec3 Approach(Vec3 from, Vec3 to, float strength, float seconds);

 protected:
  void OnDisable() override;
  void OnDestroy() override { on_rest_ = nullptr; }

 private:
  void OnFrame() override;

  std::function<void()> on_rest_;
  float rest_distance_ = -1;  // measured on the move's first frame
};
