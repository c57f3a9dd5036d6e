#pragma once

#include "platform/scene/node.h"

class RigidBody2D;
struct GameMessage;

// Drops, then steers for its target and ends there. Lengths are world units.
class HomingMissile : public Component {
 public:
  Handle<Node> target;          // [optional]
  Handle<RigidBody2D> missile;  // [optional]
  float speed = 100;
  float goalDist = 0.1f;
  float initSpeed = 10;
  float age = 0;
  float babyTime = 0.2f;  // seconds before it starts to steer
  bool slowDownOnArrive = true;
  Ref<GameMessage> msg;                                // [optional]
  std::function<void(const Ref<GameMessage>&)> onFin;  // [no-reflect]

 protected:
  void OnFirstFrame() override;

 private:
  void OnFixedStep() override;
};

// Something that shows an effect when a missile reaches it.
class HomingMissileTarget : public Component {
 public:
  Handle<Node> effect;

  void ShowEffect();
};
