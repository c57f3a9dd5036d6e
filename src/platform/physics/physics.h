#pragma once

#include "platform/scene/node.h"

// Bodies and colliders take part while they are enabled on an active node. Sizes are in the node's local units; forces,
// speeds and gravity are in world units. Flat and solid things never meet.

// A shape that things bump into or, as a trigger, pass through. Without a body it stays where its node puts it.
class Collider : public Component {
 public:
  bool isTrigger = false;
  float friction = 0.6f;
  float bounciness = 0;
  uint32_t collidesWith = Layers::kAll;  // both sides must agree

  bool Meets(const Collider& other) const;
  bool SetAttribute(const SceneAttribute& attribute) override;
};

struct Collision {
  Handle<Collider> other;
  Vec3 point;
  Vec3 normal;  // away from `other`
};

// A component that hears of the contacts of the colliders on its node, or of its node's body. The calls come after the
// physics step, so they may destroy anything. At least one side of a contact has a body.
class ContactListener {
 public:
  virtual void OnContactBegin(const Collision& collision) {}
  virtual void OnContactEnd(const Handle<Collider>& other) {}
  virtual void OnTriggerBegin(const Handle<Collider>& other) {}
  virtual void OnTriggerStay(const Handle<Collider>& other) {}  // every fixed step, the first included
  virtual void OnTriggerEnd(const Handle<Collider>& other) {}

 protected:
  ~ContactListener() = default;
};

// What solid and flat bodies share. Moving the node by hand moves the body. Forces act during the next fixed step.
class PhysicsBody : public Component {
 public:
  float mass = 1;
  float drag = 0;  // the share of its speed lost per second, roughly
  float angularDrag = 0.05f;
  float gravityScale = 1;
  bool isKinematic = false;  // it then only follows its node, and pushes others
  bool freezeRotation = false;
  Vec3 velocity;

  void AddForce(Vec3 force) { force_ += force; }
  void AddImpulse(Vec3 impulse) { velocity += impulse / SafeMass(); }
  float SafeMass() const { return std::max(mass, 1e-4f); }

 protected:
  Vec3 force_;
};

// A solid body, shaped by the box colliders on and below its node.
class RigidBody : public PhysicsBody {
 public:
  Vec3 angularVelocity;              // radians per second
  std::optional<Vec3> centerOfMass;  // local; the middle of its colliders unless set

  void AddForceAt(Vec3 force, Vec3 world_point);
  void AddTorque(Vec3 torque) { torque_ += torque; }
  Vec3 WorldCenterOfMass() const;
  bool IsResting() const { return isKinematic || (velocity.Length() < 0.01f && angularVelocity.Length() < 0.05f); }

 protected:
  void OnEnable() override;

 private:
  friend class SolidWorld;

  Vec3 torque_;
};

// A solid box. It is also what ray casts hit, and may be flat for that.
class BoxCollider : public Collider {
 public:
  Vec3 center;
  Vec3 size{1, 1, 1};

  Handle<RigidBody> AttachedBody() const;  // the nearest enabled one on or above its node
  // The upright box around it, in world space.
  Vec3 WorldMin() const { return GetNode()->ToWorld(center) - WorldReach(); }
  Vec3 WorldMax() const { return GetNode()->ToWorld(center) + WorldReach(); }

 protected:
  void OnEnable() override;

 private:
  Vec3 WorldReach() const;
};

// A body in the xy plane, shaped by the flat colliders on its node. It leaves the node's z alone.
class RigidBody2D : public PhysicsBody {
 public:
  float angularVelocity = 0;  // degrees per second

  void AddTorque(float torque) { torque_ += torque; }

 protected:
  void OnEnable() override;

 private:
  friend class FlatWorld;

  float torque_ = 0;
};

class Collider2D : public Collider {
 public:
  Vec2 offset;

 protected:
  Collider2D() = default;
  void OnEnable() override;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
};

struct RayHit {
  Handle<BoxCollider> collider;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

namespace Physics {

constexpr float kFar = std::numeric_limits<float>::max();

Vec3 Gravity();  // (0, -9.81, 0) at first; flat bodies feel its x and y
void SetGravity(Vec3 gravity);

// Rays see box colliders, triggers included, where their nodes stand right now. A box around the origin is not hit.
std::optional<RayHit> CastRay(const Ray& ray, float max_distance = kFar, uint32_t layers = Layers::kAll);
List<RayHit> CastRayAll(const Ray& ray, float max_distance = kFar, uint32_t layers = Layers::kAll);  // nearest first
// The same into a list that is used again, for a cast on every frame.
void CastRayAll(const Ray& ray, float max_distance, uint32_t layers, List<RayHit>& hits);

}  // namespace Physics
