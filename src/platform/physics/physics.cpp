/*
 * Steps the physics, tells listeners what touches, and answers ray casts. Components enter the
 * PhysicsSystem's sets when they are enabled. FixedStep lets the solid and the flat world fill one
 * list of touches, compares it with touching_, the heard touches of the step before, and sends out
 * the ends first, then the begins and stays. Ray casts use neither world: they test the registered
 * boxes by their nodes' current matrices, so they also work while no body exists.
 */
#include "platform/physics/physics.h"

#include "platform/physics/physics_system.h"
#include "platform/scene/attribute.h"
#include "platform/scene/life_cycle.h"

namespace {

constexpr float Vec3::* kAxes[] = {&Vec3::x, &Vec3::y, &Vec3::z};

// In the box's own space, where it is upright; distances along the ray stay those of the world.
std::optional<RayHit> Intersect(const Ray& ray, const Handle<BoxCollider>& box, float max_distance) {
  const Mat4 to_local = box->GetNode()->WorldMatrix().Inverse();
  const Vec3 origin = to_local.Point(ray.origin) - box->center;
  // Not normalised again: a node scaled by 2 halves the direction and the local gap alike, so
  // enter and leave remain distances along the world ray.
  const Vec3 direction = to_local.Direction(ray.direction);
  float enter = -Physics::kFar, leave = max_distance;
  Vec3 face;
  for (const auto axis : kAxes) {
    const float half = std::abs(box->size.*axis) / 2;
    if (direction.*axis == 0) {
      if (std::abs(origin.*axis) > half) return std::nullopt;
      continue;
    }
    // Moving toward positive x, a ray enters through the face at -half: size 2, origin -5 and
    // direction 1 give enter = (-1 + 5) / 1 = 4 and leave = (1 + 5) / 1 = 6.
    const float side = direction.*axis > 0 ? -1 : 1;
    const float near_distance = (side * half - origin.*axis) / direction.*axis;
    if (near_distance > enter) {
      enter = near_distance;
      face = {};
      face.*axis = side;
    }
    leave = std::min(leave, (-side * half - origin.*axis) / direction.*axis);
  }
  // A negative enter means that the box lies behind the origin or around it. A flat box has enter
  // equal to leave and still counts.
  if (enter < 0 || enter > leave) return std::nullopt;
  // This is the transpose of the inverse matrix, which keeps a normal perpendicular to its face
  // under uneven scale.
  const Vec3 normal{Dot(to_local.Column(0), face), Dot(to_local.Column(1), face), Dot(to_local.Column(2), face)};
  return RayHit{box, ray.At(enter), normal / normal.Length(), enter};
}

void Tell(const Handle<Collider>& collider, const std::function<void(ContactListener&)>& news) {
  for (const Handle<ContactListener>& listener : ListenersOf(collider)) {
    // An earlier listener may have destroyed or switched off this one, so it is checked right
    // before its call.
    if (listener && listener.As<Component>()->IsActiveInScene()) RunGuarded([&] { news(*listener); });
  }
}

void TellBoth(const Touch& touch, void (ContactListener::*hook)(const Handle<Collider>&)) {
  Tell(touch.a, [&](ContactListener& listener) { (listener.*hook)(touch.b); });
  Tell(touch.b, [&](ContactListener& listener) { (listener.*hook)(touch.a); });
}

}  // namespace

List<Handle<ContactListener>> ListenersOf(const Handle<Collider>& collider) {
  if (!collider) return {};
  List<Handle<ContactListener>> listeners = collider->GetAll<ContactListener>();
  const Handle<BoxCollider> box = collider.As<BoxCollider>();
  const Handle<RigidBody> body = box ? box->AttachedBody() : nullptr;
  // On the box's own node the first search has already found these; adding them again would tell
  // them twice.
  if (body && body->GetNode() != box->GetNode()) listeners.AddRange(body->GetAll<ContactListener>());
  return listeners;
}

void PhysicsSystem::FixedStep() {
  std::vector<Touch> found;
  auto step = [&](std::unique_ptr<PhysicsWorld>& world, bool has_bodies, auto make) {
    // A world without bodies goes away and adds nothing to the list, so its earlier touches end
    // below.
    if (!has_bodies) return world.reset();
    if (!world) world = make(*this);
    world->Step(FrameClock::kFixedStep, found);
  };
  step(solid_, !bodies.Members().empty(), MakeSolidWorld);
  step(flat_, !flatBodies.Members().empty(), MakeFlatWorld);

  const std::vector<Touch> before = std::exchange(touching_, {});
  // Each pair as first found, if anyone listens to it: the listeners cannot change before the news goes out.
  TouchPairs now, unheard;
  for (const Touch& touch : found) {
    // The solid world reports a contact again in each substep that finds it, and a trigger pair
    // from both sides if both have listeners. The first report supplies point and normal.
    if (now.Contains(touch) || unheard.Contains(touch)) continue;
    const bool heard = !ListenersOf(touch.a).Empty() || !ListenersOf(touch.b).Empty();
    (heard ? now : unheard).Add(touch);
    if (heard) touching_.push_back(touch);
  }
  // What ended and what began, settled before any listener hears of it and perhaps destroys a collider.
  TouchPairs was;
  std::vector<const Touch*> ended;
  for (const Touch& touch : before) {
    was.Add(touch);
    if (!now.Contains(touch)) ended.push_back(&touch);
  }
  std::vector<bool> began(touching_.size());
  for (size_t i = 0; i < touching_.size(); ++i) began[i] = !was.Contains(touching_[i]);
  for (const Touch* touch : ended) {
    TellBoth(*touch, touch->trigger ? &ContactListener::OnTriggerEnd : &ContactListener::OnContactEnd);
  }
  for (size_t i = 0; i < touching_.size(); ++i) {
    const Touch& touch = touching_[i];
    const bool is_new = began[i];
    if (touch.trigger) {
      if (is_new) TellBoth(touch, &ContactListener::OnTriggerBegin);
      TellBoth(touch, &ContactListener::OnTriggerStay);
    } else if (is_new) {
      // The touch's normal points from b toward a, so it already leads away from the other side
      // for a; b needs it reversed.
      Tell(touch.a, [&](ContactListener& listener) { listener.OnContactBegin({touch.b, touch.point, touch.normal}); });
      Tell(touch.b, [&](ContactListener& listener) { listener.OnContactBegin({touch.a, touch.point, -touch.normal}); });
    }
  }
}

bool Collider::Meets(const Collider& other) const {
  return (collidesWith & Layers::Bit(other.GetNode()->Layer())) &&
         (other.collidesWith & Layers::Bit(GetNode()->Layer()));
}

bool Collider::SetAttribute(const SceneAttribute& attribute) {
  if (attribute.Is("collidesWith")) collidesWith = attribute.AsLayerMask();
  return attribute.Is("collidesWith");
}

// No removal is needed: RunningSet drops what no longer runs whenever it is added to or read.
void RigidBody::OnEnable() { PhysicsSystem::Get().bodies.Add(*this); }
void BoxCollider::OnEnable() { PhysicsSystem::Get().boxes.Add(*this); }
void RigidBody2D::OnEnable() { PhysicsSystem::Get().flatBodies.Add(*this); }
void Collider2D::OnEnable() { PhysicsSystem::Get().flatColliders.Add(*this); }

void RigidBody::AddForceAt(Vec3 force, Vec3 world_point) {
  AddForce(force);
  AddTorque(Cross(world_point - WorldCenterOfMass(), force));
}

Vec3 RigidBody::WorldCenterOfMass() const {
  if (centerOfMass) return GetNode()->ToWorld(*centerOfMass);
  Vec3 sum;
  int count = 0;
  for (const Handle<BoxCollider>& box : GetAllInChildren<BoxCollider>()) {
    // Boxes that belong to a nearer body count for that one. The rest weigh the same whatever
    // their size: centres at x = 0 and x = 3 give 1.5.
    if (!box->IsEnabled() || box->isTrigger || box->AttachedBody() != this) continue;
    sum += box->GetNode()->ToWorld(box->center);
    ++count;
  }
  return count > 0 ? sum / count : GetNode()->WorldPosition();
}

Handle<RigidBody> BoxCollider::AttachedBody() const {
  for (const Node* node = GetNode().Get(); node; node = node->ParentPointer()) {
    const Handle<RigidBody> body = node->Get<RigidBody>();
    if (body && body->IsEnabled()) return body;
  }
  return {};
}

Vec3 BoxCollider::WorldReach() const {
  Vec3 reach;
  for (int i = 0; i < 3; ++i) {
    // A column is a local axis in world space, scale included. A cube of size 2 turned 45 degrees
    // about z reaches 0.71 + 0.71 = 1.41 along x.
    const Vec3 edge = GetNode()->WorldMatrix().Column(i) * (size.*kAxes[i] / 2);
    reach += {std::abs(edge.x), std::abs(edge.y), std::abs(edge.z)};
  }
  return reach;
}

Vec3 Physics::Gravity() { return PhysicsSystem::Get().gravity; }

void Physics::SetGravity(Vec3 gravity) { PhysicsSystem::Get().gravity = gravity; }

List<RayHit> Physics::CastRayAll(const Ray& ray, float max_distance, uint32_t layers) {
  List<RayHit> hits;
  CastRayAll(ray, max_distance, layers, hits);
  return hits;
}

void Physics::CastRayAll(const Ray& ray, float max_distance, uint32_t layers, List<RayHit>& hits) {
  // Intersect measures in lengths of the direction, so only a unit direction makes max_distance
  // and the hit's distance world units.
  const Ray unit{ray.origin, ray.direction.Normalized()};
  hits.Clear();
  for (const Handle<BoxCollider>& box : PhysicsSystem::Get().boxes.Members()) {
    if (!(layers & Layers::Bit(box->GetNode()->Layer()))) continue;
    if (const std::optional<RayHit> hit = Intersect(unit, box, max_distance)) hits.Add(*hit);
  }
  if (hits.Count() > 1) hits.SortBy(&RayHit::distance);
}

std::optional<RayHit> Physics::CastRay(const Ray& ray, float max_distance, uint32_t layers) {
  const List<RayHit> hits = CastRayAll(ray, max_distance, layers);
  return hits.Empty() ? std::nullopt : std::optional(hits.First());
}
