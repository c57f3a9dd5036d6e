#pragma once

#include <unordered_set>

#include "platform/physics/physics.h"
#include "platform/scene/engine.h"

// Two colliders that touch after a step.
struct Touch {
  Handle<Collider> a, b;
  bool trigger = false;
  Vec3 point;
  Vec3 normal;  // from b toward a
};

// The touches of one step, each pair once, whichever collider is named first, a trigger's apart from a contact's. A
// heap of pieces dropped at one spot touches in as many pairs as the square of their number, so a pair is looked up by
// its hash rather than among all the others. Nothing may be destroyed between adding a pair and looking it up: the hash
// goes by the colliders' records, which a destroyed collider no longer has.
class TouchPairs {
 public:
  // False when the same pair was added before.
  bool Add(const Touch& touch) { return touches_.insert(touch).second; }
  bool Contains(const Touch& touch) const { return touches_.contains(touch); }

 private:
  struct Hash {
    size_t operator()(const Touch& touch) const {
      const std::hash<const void*> hash;
      return hash(touch.a.Owner()) + hash(touch.b.Owner()) + static_cast<size_t>(touch.trigger);
    }
  };
  struct SamePair {
    bool operator()(const Touch& one, const Touch& other) const {
      return one.trigger == other.trigger &&
             ((one.a == other.a && one.b == other.b) || (one.a == other.b && one.b == other.a));
    }
  };

  std::unordered_set<Touch, Hash, SamePair> touches_;
};

// The running components of one class, in the order in which they first ran.
template <class T>
class RunningSet {
 public:
  void Add(T& component) {
    Prune();
    if (!members_.Contains(&component)) members_.Add(&component);
  }
  const std::vector<Handle<T>>& Members() {
    Prune();
    return members_.Items();
  }

 private:
  void Prune() {
    std::erase_if(members_.Items(), [](const Handle<T>& each) { return !each || !each->IsRunning(); });
  }

  List<Handle<T>> members_;
};

// One simulation. The components are the truth: each step reads them, simulates, and writes poses and speeds back.
class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;
  virtual void Step(float seconds, std::vector<Touch>& touches) = 0;
};

// Steps both worlds and tells the listeners.
class PhysicsSystem : public EngineSystem {
 public:
  static PhysicsSystem& Get() { return Engine::Current().Use<PhysicsSystem>(); }

  void FixedStep() override;

  Vec3 gravity{0, -9.81f, 0};
  RunningSet<RigidBody> bodies;
  RunningSet<BoxCollider> boxes;
  RunningSet<RigidBody2D> flatBodies;
  RunningSet<Collider2D> flatColliders;

 private:
  // Each exists only while it has bodies.
  std::unique_ptr<PhysicsWorld> solid_, flat_;
  std::vector<Touch> touching_;
};

std::unique_ptr<PhysicsWorld> MakeSolidWorld(PhysicsSystem& system);
std::unique_ptr<PhysicsWorld> MakeFlatWorld(PhysicsSystem& system);

// The listeners on the collider's node and on its body's.
List<Handle<ContactListener>> ListenersOf(const Handle<Collider>& collider);
