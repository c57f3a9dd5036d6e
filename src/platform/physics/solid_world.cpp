/*
 * Simulates solid bodies and boxes with Bullet. Each Step describes the components as recipes, one
 * for each body and for each solid box without one; Reconcile keeps the objects that were built
 * alike and builds the others anew. Read carries the game's changes into Bullet, the substeps
 * push, simulate and gather contacts, and WriteBack returns poses and speeds to the components.
 * Triggers come last, tested against the poses just written. Bullet holds raw pointers to the
 * objects, so each must leave the world before it is destroyed.
 */
#include <btBulletDynamicsCommon.h>

#include "platform/physics/physics_system.h"

namespace {

constexpr int kSubsteps = 4;  // cards are a hundredth of a unit thick
constexpr float kThinnest = 0.001f;
constexpr float kTouchDistance = 0.005f;
// A body that stays within this distance and angle (radians) for this long may fall asleep.
constexpr float kStillDistance = 0.025f, kStillAngle = 0.08f, kStillSeconds = 0.5f;

btVector3 ToBullet(Vec3 v) { return {v.x, v.y, v.z}; }
btTransform ToBullet(Vec3 position, Quat q) {
  return btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBullet(position));
}
Vec3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat FromBullet(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// A box collider in some frame of reference.
struct PlacedBox {
  Handle<BoxCollider> collider;
  Vec3 center;
  Quat rotation;
  Vec3 half;

  static PlacedBox InWorld(const Handle<BoxCollider>& collider) {
    const Node& node = *collider->GetNode();
    const Vec3 size = collider->size * node.WorldScale();
    auto half = [](float whole) { return std::max(std::abs(whole) / 2, kThinnest); };
    return {collider, node.ToWorld(collider->center), node.WorldRotation(), {half(size.x), half(size.y), half(size.z)}};
  }

  // Up to the rounding that comes with moving around.
  bool IsLike(const PlacedBox& other) const {
    // Half extents of 0.3, 0.4 and almost 0 give a slack of 0.0025. The rotations may differ by
    // about half a degree, w being the cosine of half the angle; its sign is dropped because q and
    // -q are the same rotation.
    const float slack = half.Length() * 0.005f;
    return collider == other.collider && Distance(center, other.center) < slack && Distance(half, other.half) < slack &&
           std::abs((rotation * other.rotation.Inverse()).w) > 0.99999f;
  }

  float ReachAlong(Vec3 axis) const {
    const Vec3 local = rotation.Inverse() * axis;
    return std::abs(local.x) * half.x + std::abs(local.y) * half.y + std::abs(local.z) * half.z;
  }

  // Two boxes are apart exactly when a face normal, or a cross product of edges, separates them.
  bool Overlaps(const PlacedBox& other) const {
    const Vec3 gap = other.center - center;
    // The axis needs no unit length, since both sides grow with it. Parallel edges give a zero
    // axis, where 0 > 0 is false, so it separates nothing.
    auto separates = [&](Vec3 axis) { return std::abs(Dot(gap, axis)) > ReachAlong(axis) + other.ReachAlong(axis); };
    constexpr Vec3 kUnits[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (Vec3 unit : kUnits) {
      if (separates(rotation * unit) || separates(other.rotation * unit)) return false;
      for (Vec3 other_unit : kUnits) {
        if (separates(Cross(rotation * unit, other.rotation * other_unit))) return false;
      }
    }
    return true;
  }
};

// What a simulated object is built from; when it changes, the object is built anew.
struct Recipe {
  Handle<Component> owner;  // a body, or a collider that has none
  Handle<RigidBody> body;
  std::vector<PlacedBox> boxes;  // relative to `frame`
  Vec3 frame_position;           // the centre of mass
  Quat frame_rotation;
  float mass = 0;  // 0: not moved by forces
  uint32_t layer_bit = 0, collides_with = 0;

  // The frame is left out: Read handles a change of place, which must not cost a rebuild. Mass
  // counts because Build derives the inertia from it.
  bool IsLike(const Recipe& other) const {
    return mass == other.mass && layer_bit == other.layer_bit && collides_with == other.collides_with &&
           std::ranges::equal(boxes, other.boxes, &PlacedBox::IsLike);
  }
};

// Bullet keeps addresses: rigid points to shape, shape to the parts, and the world to rigid. The
// object therefore stays put behind a unique_ptr, and the order of the members destroys each
// before what it points to.
struct SimulatedObject {
  Recipe recipe;
  std::vector<std::unique_ptr<btBoxShape>> parts;
  btCompoundShape shape;
  std::optional<btRigidBody> rigid;
  uint32_t pose_version = 0;
  Vec3 velocity, angular_velocity;  // as last written to the body, to notice changes by the game
  btTransform watched_pose = btTransform::getIdentity();
  float watched_for = 0;
  bool still = false;

  void Wake() {
    rigid->activate();
    watched_for = 0;
    still = false;
  }
};

// Bullet's default pools hold 4,096 contacts and as many pair tests, over 4 MB made at once, where the table's few
// dozen cards and a battle's drops touch in far fewer; what outgrows these pools comes from the heap, as Bullet does by
// itself.
btDefaultCollisionConstructionInfo SmallPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

}  // namespace

// The 3D simulation. Triggers stay out of it and are tested directly.
class SolidWorld : public PhysicsWorld {
 public:
  explicit SolidWorld(PhysicsSystem& system) : system_(system) {
    // Without these a pile of thin cards keeps creeping.
    world_.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    world_.getSolverInfo().m_numIterations = 20;
  }
  ~SolidWorld() override {
    // Declared after world_, objects_ is destroyed before it, so the world must let go of the
    // bodies here, while both exist.
    for (const auto& object : objects_) world_.removeRigidBody(&*object->rigid);
  }

  void Step(float seconds, std::vector<Touch>& touches) override {
    Reconcile(ReadRecipes());
    for (int i = 0; i < kSubsteps; ++i) {
      for (const auto& object : objects_) Push(*object, seconds / kSubsteps);
      // The 0 makes Bullet take one step of exactly the given length instead of cutting time into
      // its own units: 0.02 seconds become four steps of 0.005.
      world_.stepSimulation(seconds / kSubsteps, 0);
      FindContacts(touches);
    }
    for (const auto& object : objects_) {
      WriteBack(*object);
      WatchStillness(*object, seconds);
    }
    FindTriggers(touches);
  }

 private:
  std::vector<Recipe> ReadRecipes() const {
    std::vector<Recipe> recipes;
    for (const Handle<RigidBody>& body : system_.bodies.Members()) {
      recipes.push_back({body,
                         body,
                         {},
                         body->WorldCenterOfMass(),
                         body->GetNode()->WorldRotation(),
                         body->isKinematic ? 0 : body->SafeMass()});
    }
    for (const Handle<BoxCollider>& collider : system_.boxes.Members()) {
      if (collider->isTrigger) continue;
      PlacedBox box = PlacedBox::InWorld(collider);
      const Handle<Component> body = collider->AttachedBody();
      // A box without a body matches no owner, since none is null, and gets a recipe of its own
      // with mass 0.
      auto recipe = std::ranges::find(recipes, body, &Recipe::owner);
      if (recipe == recipes.end()) recipe = recipes.insert(recipe, {collider, {}, {}, box.center, box.rotation});
      // Seen from the frame, a body's boxes stay the same while it moves, so IsLike can keep its
      // object. With an unturned frame at (5, 0, 0), a box at (6, 0, 0) is stored as (1, 0, 0).
      box.center = recipe->frame_rotation.Inverse() * (box.center - recipe->frame_position);
      box.rotation = recipe->frame_rotation.Inverse() * box.rotation;
      recipe->boxes.push_back(box);
      // Bullet filters whole objects, so a body's boxes share the union of their layers and masks:
      // bits 0b0010 and 0b1000 make 0b1010.
      recipe->layer_bit |= Layers::Bit(collider->GetNode()->Layer());
      recipe->collides_with |= collider->collidesWith;
    }
    return recipes;
  }

  void Reconcile(std::vector<Recipe> recipes) {
    std::vector<std::unique_ptr<SimulatedObject>> old = std::exchange(objects_, {});
    bool ground_changed = std::exchange(gravity_, system_.gravity) != system_.gravity;
    for (Recipe& recipe : recipes) {
      const auto kept = std::ranges::find_if(old, [&](const auto& each) {
        return each && each->recipe.owner == recipe.owner && each->recipe.IsLike(recipe);
      });
      SimulatedObject& object = *objects_.emplace_back(kept != old.end() ? std::move(*kept) : Build(recipe));
      // A kept object takes over only the frame. Its boxes remain those it was built from, so
      // small differences cannot add up unnoticed over many steps.
      object.recipe.frame_position = recipe.frame_position;
      object.recipe.frame_rotation = recipe.frame_rotation;
      // Read stands first because it must run for every object, those with mass included.
      ground_changed |= Read(object) && recipe.mass == 0;
    }
    for (const auto& gone : old) {
      if (!gone) continue;
      world_.removeRigidBody(&*gone->rigid);
      ground_changed = true;
    }
    if (!ground_changed) return;
    // Bullet does not move sleeping bodies, so one whose support has moved or vanished would hang
    // in the air.
    for (const auto& object : objects_) object->Wake();
  }

  std::unique_ptr<SimulatedObject> Build(const Recipe& recipe) {
    auto object = std::make_unique<SimulatedObject>();
    object->recipe = recipe;
    for (const PlacedBox& box : recipe.boxes) {
      object->parts.push_back(std::make_unique<btBoxShape>(ToBullet(box.half)));
      object->shape.addChildShape(ToBullet(box.center, box.rotation), object->parts.back().get());
    }
    btVector3 inertia(recipe.mass, recipe.mass, recipe.mass);
    if (recipe.mass > 0 && !recipe.boxes.empty()) object->shape.calculateLocalInertia(recipe.mass, inertia);
    btCollisionShape* shape = recipe.boxes.empty() ? static_cast<btCollisionShape*>(&no_shape_) : &object->shape;
    btRigidBody& rigid = object->rigid.emplace(recipe.mass, nullptr, shape, inertia);
    rigid.setCenterOfMassTransform(ToBullet(recipe.frame_position, recipe.frame_rotation));
    rigid.setUserPointer(object.get());
    // Read gives each body its own gravity, scaled by gravityScale, so the world must not hand out
    // its own.
    rigid.setFlags(BT_DISABLE_WORLD_GRAVITY);
    rigid.setSleepingThresholds(0, 0);  // see WatchStillness
    world_.addRigidBody(&rigid, static_cast<int>(recipe.layer_bit), static_cast<int>(recipe.collides_with));
    return object;
  }

  // Takes over what the game has changed. True when it has moved the node.
  bool Read(SimulatedObject& object) {
    const Recipe& recipe = object.recipe;
    btRigidBody& rigid = *object.rigid;
    if (!recipe.boxes.empty()) {
      // The simulation multiplies the values of both sides.
      rigid.setFriction(std::sqrt(std::max(recipe.boxes[0].collider->friction, 0.0f)));
      // What forces do not move counts as 1, so a bounciness of 0.5 stays 0.5 against the ground,
      // while two such bodies get 0.25.
      rigid.setRestitution(recipe.mass > 0 ? recipe.boxes[0].collider->bounciness : 1);
    }
    const uint32_t version = recipe.owner->GetNode()->PoseVersion();
    const btTransform frame = ToBullet(recipe.frame_position, recipe.frame_rotation);
    // The exchange stands first so that the version is stored in any case. A box without a body
    // can also shift by its center alone, without its node moving; comparing the frames catches
    // that.
    const bool moved = std::exchange(object.pose_version, version) != version ||
                       (recipe.mass == 0 && !(rigid.getWorldTransform() == frame));
    if (moved) {
      rigid.setCenterOfMassTransform(frame);
      world_.updateSingleAabb(&rigid);
    }
    if (recipe.mass == 0) return moved;
    const RigidBody& body = *recipe.body;
    if (moved || body.velocity != object.velocity || body.angularVelocity != object.angular_velocity ||
        body.force_ != Vec3{} || body.torque_ != Vec3{}) {
      object.Wake();
    }
    rigid.setLinearVelocity(ToBullet(body.velocity));
    rigid.setAngularVelocity(ToBullet(body.freezeRotation ? Vec3{} : body.angularVelocity));
    rigid.setAngularFactor(body.freezeRotation ? 0 : 1);
    rigid.setGravity(ToBullet(gravity_ * body.gravityScale));
    return moved;
  }

  static void Push(SimulatedObject& object, float seconds) {
    if (object.recipe.mass == 0) return;
    const RigidBody& body = *object.recipe.body;
    btRigidBody& rigid = *object.rigid;
    // Applied in each substep because Bullet clears the forces after a step. A force of 8 on a
    // mass of 2 over four substeps of 0.005 seconds adds 4 * 0.02 = 0.08 to the speed.
    rigid.applyCentralForce(ToBullet(body.force_));
    rigid.applyTorque(ToBullet(body.torque_));
    // Dividing slows the body but never turns it around, however large the drag: a drag of 1 over
    // 0.005 seconds leaves 1 / 1.005, about 99.5 percent.
    rigid.setLinearVelocity(rigid.getLinearVelocity() / (1 + std::max(body.drag, 0.0f) * seconds));
    rigid.setAngularVelocity(rigid.getAngularVelocity() / (1 + std::max(body.angularDrag, 0.0f) * seconds));
  }

  static void WriteBack(SimulatedObject& object) {
    if (!object.recipe.body) return;
    RigidBody& body = *object.recipe.body;
    const btRigidBody& rigid = *object.rigid;
    body.force_ = body.torque_ = {};
    body.velocity = object.velocity = FromBullet(rigid.getLinearVelocity());
    body.angularVelocity = object.angular_velocity = FromBullet(rigid.getAngularVelocity());
    if (object.recipe.mass == 0 || !rigid.isActive()) return;
    Node& node = *body.GetNode();
    // The node's origin seen from the centre of mass, taken while the node still stands where the
    // frame was read. If it lies 1 below the centre, a quarter turn about z takes (0, -1, 0) to
    // (1, 0, 0), 1 to the right.
    const Vec3 arm = object.recipe.frame_rotation.Inverse() * (node.WorldPosition() - object.recipe.frame_position);
    const Quat rotation = FromBullet(rigid.getOrientation());
    node.SetWorldRotation(rotation);
    node.SetWorldPosition(FromBullet(rigid.getCenterOfMassPosition()) + rotation * arm);
    // Otherwise the next Read would take this move for one made by the game and wake the body
    // again.
    object.pose_version = node.PoseVersion();
  }

  // Judged by pose: in a pile the solver leaves a little speed over that never turns into movement.
  static void WatchStillness(SimulatedObject& object, float seconds) {
    btRigidBody& rigid = *object.rigid;
    if (object.recipe.mass == 0) return;
    const btTransform& pose = rigid.getWorldTransform();
    object.watched_for += seconds;
    // Creeping at 0.04 units a second covers 0.02 in half a second and counts as still; at 0.06 it
    // would cover 0.03, which strays and starts a new watch from there.
    const bool strayed = pose.getOrigin().distance(object.watched_pose.getOrigin()) > kStillDistance ||
                         pose.getRotation().angleShortestPath(object.watched_pose.getRotation()) > kStillAngle;
    if (strayed || object.watched_for >= kStillSeconds) {
      object.still = !strayed;
      object.watched_pose = pose;
      object.watched_for = 0;
    }
    // With the large limit any usual speed passes Bullet's own sleep test, with 0 none does. The
    // time set below skips Bullet's usual wait, but touching bodies fall asleep only together, so
    // one that still moves keeps its pile awake.
    const float any_speed = object.still ? BT_LARGE_FLOAT : 0;
    rigid.setSleepingThresholds(any_speed, any_speed);
    if (object.still) rigid.setDeactivationTime(gDeactivationTime + seconds);
  }

  void FindContacts(std::vector<Touch>& touches) {
    auto collider_of = [](const btCollisionObject* side, int part) {
      const std::vector<PlacedBox>& boxes = static_cast<SimulatedObject*>(side->getUserPointer())->recipe.boxes;
      // An index outside the list means the first box. There is one, because an object without
      // boxes has the empty shape, which yields no contact points.
      return boxes[part >= 0 && part < std::ssize(boxes) ? part : 0].collider;
    };
    for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
      const btPersistentManifold& manifold = *dispatcher_.getManifoldByIndexInternal(i);
      if (manifold.getBody0()->isStaticObject() && manifold.getBody1()->isStaticObject()) continue;
      for (int j = 0; j < manifold.getNumContacts(); ++j) {
        const btManifoldPoint& point = manifold.getContactPoint(j);
        if (point.getDistance() > kTouchDistance) continue;
        touches.push_back({collider_of(manifold.getBody0(), point.m_index0),
                           collider_of(manifold.getBody1(), point.m_index1), false,
                           FromBullet(point.getPositionWorldOnB()), FromBullet(point.m_normalWorldOnB)});
        break;
      }
    }
  }

  void FindTriggers(std::vector<Touch>& touches) const {
    const std::vector<Handle<BoxCollider>>& colliders = system_.boxes.Members();
    for (const Handle<BoxCollider>& heard : colliders) {
      if (ListenersOf(heard).Empty()) continue;
      const PlacedBox box = PlacedBox::InWorld(heard);
      const Handle<RigidBody> body = heard->AttachedBody();
      for (const Handle<BoxCollider>& other : colliders) {
        // Two boxes without a body compare equal as null and are skipped, as is a box with itself,
        // so at least one side has a body.
        if (!(heard->isTrigger || other->isTrigger) || other->AttachedBody() == body || !heard->Meets(*other)) continue;
        if (box.Overlaps(PlacedBox::InWorld(other))) touches.push_back({heard, other, true});
      }
    }
  }

  PhysicsSystem& system_;
  btDefaultCollisionConfiguration configuration_{SmallPools()};
  btCollisionDispatcher dispatcher_{&configuration_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  // Points to the four members above, which are declared first so that they outlive it.
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
  btEmptyShape no_shape_;
  std::vector<std::unique_ptr<SimulatedObject>> objects_;
  Vec3 gravity_;
};

std::unique_ptr<PhysicsWorld> MakeSolidWorld(PhysicsSystem& system) { return std::make_unique<SolidWorld>(system); }
