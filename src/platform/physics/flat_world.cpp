/*
 * Simulates the flat bodies and colliders of a PhysicsSystem with Box2D. Each Step first
 * reconciles: every node with a flat body or an active flat collider gets one FlatObject with one
 * b2Body, and the state set by the game is read into it. Two substeps then run and gather touches,
 * and WriteBack returns velocities and poses to the game. Game values are in world units and
 * degrees, Box2D's in metres and radians, so they are converted on each crossing.
 */
#include <box2d/box2d.h>

#include "platform/physics/physics_system.h"

namespace {

// The screen is only two world units high, and the solver is tuned for things of about a metre.
constexpr float kMetresPerUnit = 5;
constexpr int kSubsteps = 2;
constexpr float kRadiansPerDegree = b2_pi / 180;

b2Vec2 ToMetres(Vec2 v) { return {v.x * kMetresPerUnit, v.y * kMetresPerUnit}; }
Vec3 ToUnits(b2Vec2 v, float z = 0) { return {v.x / kMetresPerUnit, v.y / kMetresPerUnit, z}; }

float WorldAngle(const Node& node) {
  const Vec3 up = node.Up();  // unlike the x axis, the same for a card that is turned over
  // A turn by t takes up to (-sin t, cos t), so this gives t back: after a quarter turn
  // counterclockwise up is (-1, 0), and atan2(1, 0) is 90 degrees in radians.
  return std::atan2(-up.x, up.y);
}

// What a fixture is built from; when it changes, the body gets new fixtures.
struct Outline {
  Handle<Collider2D> collider;
  Vec2 center;
  Vec2 half;  // x is the radius of a circle
  bool round = false, trigger = false;
  float friction = 0, bounciness = 0;

  static Outline Of(const Handle<Collider2D>& collider) {
    const Vec2 scale = collider->GetNode()->WorldScale().XY();
    Vec2 half;
    if (const auto box = collider.As<BoxCollider2D>()) half = box->size * scale / 2;
    const auto circle = collider.As<CircleCollider2D>();
    if (circle) half.x = circle->radius * std::max(std::abs(scale.x), std::abs(scale.y));
    // Mirrored scales give negative lengths and flat ones give zero, neither of which makes a
    // valid shape. A box of size (2, 1) at scale (-3, 1) gets half extents (3, 0.5).
    auto usable = [](float length) { return std::max(std::abs(length), b2_linearSlop / kMetresPerUnit); };
    return {collider,
            collider->offset * scale,
            {usable(half.x), usable(half.y)},
            static_cast<bool>(circle),
            collider->isTrigger,
            collider->friction,
            collider->bounciness};
  }
  bool operator==(const Outline&) const = default;
};

// A node that has a flat body, flat colliders, or both.
struct FlatObject {
  Handle<Node> node;
  Handle<RigidBody2D> body;
  // `outlines` is what the present fixtures were built from and point into; `wanted_outlines` is
  // gathered anew each step and replaces it only when the two differ.
  std::vector<Outline> outlines, wanted_outlines;
  b2Body* simulated = nullptr;
  uint32_t pose_version = 0;
  bool seen = false;
};

const Handle<Collider2D>& ColliderOf(b2Fixture* fixture) {
  return reinterpret_cast<const Outline*>(fixture->GetUserData().pointer)->collider;
}

}  // namespace

// The 2D simulation.
class FlatWorld : public PhysicsWorld, b2ContactFilter {
 public:
  explicit FlatWorld(PhysicsSystem& system) : system_(system) {
    world_.SetContactFilter(this);
    // There are few bodies and the game moves the ground at will, so waking them correctly is not worth it.
    world_.SetAllowSleeping(false);
    // Forces are applied once per Step but must act in both substeps, so Box2D may not clear them
    // after the first; Step clears them after the loop.
    world_.SetAutoClearForces(false);
  }

  void Step(float seconds, std::vector<Touch>& touches) override {
    Reconcile();
    world_.SetGravity(ToMetres(system_.gravity.XY()));
    TouchPairs found;  // a pair that touches in both substeps is told once
    for (int i = 0; i < kSubsteps; ++i) {
      world_.Step(seconds / kSubsteps, 8, 3);
      FindContacts(touches, found);
    }
    world_.ClearForces();
    for (FlatObject& object : objects_) WriteBack(object);
  }

 private:
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return ColliderOf(a)->Meets(*ColliderOf(b)); }

  // Finds or makes the node's object and marks it as still in use. The reference holds only until
  // the next call, which may grow the vector. A new body starts static at the origin; Read gives
  // it its type and pose.
  FlatObject& ObjectOn(const Handle<Node>& node) {
    auto found = std::ranges::find(objects_, node, &FlatObject::node);
    if (found == objects_.end()) {
      const b2BodyDef definition;
      found = objects_.insert(found, {.node = node, .simulated = world_.CreateBody(&definition)});
    }
    found->seen = true;
    return *found;
  }

  void Reconcile() {
    for (FlatObject& object : objects_) {
      object.seen = false;
      object.body = nullptr;
      object.wanted_outlines.clear();
    }
    for (const Handle<RigidBody2D>& body : system_.flatBodies.Members()) ObjectOn(body->GetNode()).body = body;
    for (const Handle<Collider2D>& collider : system_.flatColliders.Members()) {
      // The colliders of a body that is switched off are off too.
      const Handle<RigidBody2D> body = collider->Get<RigidBody2D>();
      if (!body || body->IsRunning()) ObjectOn(collider->GetNode()).wanted_outlines.push_back(Outline::Of(collider));
    }
    // What neither loop above has marked has lost its body and its active colliders. The b2Body is
    // destroyed while the outlines its fixtures point to still exist.
    std::erase_if(objects_, [this](const FlatObject& object) {
      if (!object.seen) world_.DestroyBody(object.simulated);
      return !object.seen;
    });
    for (FlatObject& object : objects_) Read(object);
  }

  static void Reshape(FlatObject& object) {
    while (b2Fixture* fixture = object.simulated->GetFixtureList()) object.simulated->DestroyFixture(fixture);
    // Replaced only once the old fixtures are gone, since their user data points into the old
    // list.
    object.outlines = object.wanted_outlines;
    for (const Outline& outline : object.outlines) {
      b2CircleShape circle;
      circle.m_p = ToMetres(outline.center);
      circle.m_radius = ToMetres(outline.half).x;
      b2PolygonShape box;
      box.SetAsBox(ToMetres(outline.half).x, ToMetres(outline.half).y, ToMetres(outline.center), 0);
      b2FixtureDef definition;
      // CreateFixture clones the shape, so these locals may go at the end of each turn.
      definition.shape = outline.round ? static_cast<b2Shape*>(&circle) : &box;
      definition.density = 1;
      definition.isSensor = outline.trigger;
      // Box2D mixes friction as the square root of a product, which a negative value could turn
      // into NaN.
      definition.friction = std::max(outline.friction, 0.0f);
      definition.restitution = outline.bounciness;
      definition.userData.pointer = reinterpret_cast<uintptr_t>(&outline);
      object.simulated->CreateFixture(&definition);
    }
  }

  // Keeps the shape's distribution of mass, but at the mass that the game has set.
  static void Weigh(b2Body& simulated, float mass) {
    // Recomputes mass, centre and inertia from the fixtures at density 1, undoing any earlier
    // scaling. A box of 1 by 1 units is 5 by 5 metres and weighs 25; for a mass of 2 its inertia
    // is then scaled by 2/25.
    simulated.ResetMassData();
    const float own_mass = simulated.GetMass();
    const b2MassData data{mass, simulated.GetLocalCenter(),
                          own_mass > 0 ? simulated.GetInertia() * mass / own_mass : mass};
    simulated.SetMassData(&data);
  }

  static void Read(FlatObject& object) {
    b2Body& simulated = *object.simulated;
    const Node& node = *object.node;
    // Moves the body only when the node's pose has changed since the last write-back. Otherwise
    // the solver keeps its own position, free of rounding from the conversion.
    if (object.pose_version != node.PoseVersion()) {
      simulated.SetTransform(ToMetres(node.WorldPosition().XY()), WorldAngle(node));
      object.pose_version = node.PoseVersion();
    }
    if (object.outlines != object.wanted_outlines) Reshape(object);
    const bool dynamic = object.body && !object.body->isKinematic;
    simulated.SetType(dynamic ? b2_dynamicBody : object.body ? b2_kinematicBody : b2_staticBody);
    if (!dynamic) {
      simulated.SetLinearVelocity(b2Vec2_zero);
      simulated.SetAngularVelocity(0);
      return;
    }
    const RigidBody2D& body = *object.body;
    // Must come before the mass check: a change here makes Box2D recompute the mass from the
    // fixtures, as new fixtures and a change of type do, and the check then puts the game's mass
    // back.
    simulated.SetFixedRotation(body.freezeRotation);
    if (simulated.GetMass() != body.SafeMass()) Weigh(simulated, body.SafeMass());
    simulated.SetGravityScale(body.gravityScale);
    simulated.SetLinearDamping(std::max(body.drag, 0.0f));
    simulated.SetAngularDamping(std::max(body.angularDrag, 0.0f));
    simulated.SetLinearVelocity(ToMetres(body.velocity.XY()));
    simulated.SetAngularVelocity(body.freezeRotation ? 0 : body.angularVelocity * kRadiansPerDegree);
    simulated.ApplyForceToCenter(ToMetres(body.force_.XY()), true);
    // Torque is force times arm, and both grow by 5, so it is scaled by 25. Inertia in metres
    // grows by 25 as well, so the spin is the same as in units.
    simulated.ApplyTorque(body.torque_ * kMetresPerUnit * kMetresPerUnit, true);
  }

  static void WriteBack(FlatObject& object) {
    if (!object.body) return;
    RigidBody2D& body = *object.body;
    const b2Body& simulated = *object.simulated;
    // The gathered force and torque have been used by this step; left in place, they would be
    // applied again in the next.
    body.force_ = {};
    body.torque_ = 0;
    body.velocity = ToUnits(simulated.GetLinearVelocity());
    body.angularVelocity = simulated.GetAngularVelocity() / kRadiansPerDegree;
    // The game places a kinematic body through its node, so the pose is not written back.
    if (body.isKinematic) return;
    Node& node = *object.node;
    // Only the difference in angle is applied, on top of the node's rotation, so a card that is
    // turned over stays so. With the node at 10 degrees and the body at 25, it turns by 15.
    const float turn = (simulated.GetAngle() - WorldAngle(node)) / kRadiansPerDegree;
    node.SetWorldRotation(Quat::FromEuler({0, 0, turn}) * node.WorldRotation());
    node.SetWorldPosition(ToUnits(simulated.GetPosition(), node.WorldPosition().z));
    // Noted after both writes, so that Read does not take them for a move made by the game.
    object.pose_version = node.PoseVersion();
  }

  void FindContacts(std::vector<Touch>& touches, TouchPairs& found) {
    for (b2Contact* contact = world_.GetContactList(); contact; contact = contact->GetNext()) {
      // The list also holds pairs whose bounding boxes merely overlap.
      if (!contact->IsTouching()) continue;
      Touch touch{ColliderOf(contact->GetFixtureA()), ColliderOf(contact->GetFixtureB())};
      // Box2D computes no contact points for sensors, so a touching pair without points involves a
      // trigger and has no point or normal to report.
      touch.trigger = contact->GetManifold()->pointCount == 0;
      if (!touch.trigger) {
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        touch.point = ToUnits(manifold.points[0], touch.a->GetNode()->WorldPosition().z);
        // Box2D's normal points from A to B; reversed, it points from `b` towards `a`.
        touch.normal = {-manifold.normal.x, -manifold.normal.y, 0};
      }
      if (found.Add(touch)) touches.push_back(touch);
    }
  }

  PhysicsSystem& system_;
  b2World world_{b2Vec2_zero};
  std::vector<FlatObject> objects_;  // fixtures point into `outlines`, whose storage stays put when an object moves
};

std::unique_ptr<PhysicsWorld> MakeFlatWorld(PhysicsSystem& system) { return std::make_unique<FlatWorld>(system); }
