#pragma once

#include "platform/physics/physics.h"
#include "ui/framework/motion/interact_objects.h"

class MainCardTable;
class SkinItemController;

// A toy in the table's pool. A plain one drifts back to where it started; a duck paddles and turns by itself.
class FloatingObject : public InteractObject, public ContactListener {
 public:
  Handle<Node> water;           // its height is the water level, its collider the water
  float floatThreshold = 0.3f;  // the depth over which the lift grows by the toy's weight
  float downForce = 2;
  List<Handle<Node>> points;  // [optional] where the water lifts it; its middle unless set
  bool isDuck = false;
  Vec3 centerOfMass;
  Vec3 randomPosRange;
  Vec2 dirDelta{-3, -6};  // the range of a duck's turn, in degrees a second

  void AddForce(Vec3 force);
  void ChangeDir();
  void OnContactBegin(const Collision& collision) override;
  void OnContactEnd(const Handle<Collider>& other) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void OnFixedStep() override;
  bool IsInWater() const;
  void Lift(Vec3 point, float share);
  void Paddle();

  Vec3 startPos;
  float duckDirZ = 0;
  float duckSpeed = 1;
  float dirDeltaFactor = 1;
};

// The pool of some skins of the table. Its node has a body and a trigger.
class WaterForCardTable : public Component, public ContactListener {
 public:
  Handle<Node> waterSplashEff;
  List<Ref<AudioClip>> waterSplashSound;
  Handle<Node> floatingObjectsRoot;  // [optional]
  float splashForceFactor = 0.5f;

  void UpdateFloatingObjects();
  void OnTriggerBegin(const Handle<Collider>& other) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnFrame() override;
  void Splash(Vec3 point);

  Handle<MainCardTable> cardTable;
  Handle<SkinItemController> spawner;  // drops more toys under the root later
  int spawnerKey = -1;
  List<Handle<FloatingObject>> floatingObjects;
  bool showEffect = false;  // not for what lies in it from the start
};
