/*
 * Runs a pool of water on the card table and the toys that float in it. On each fixed step a toy
 * that overlaps the water's box is lifted at its points, then either paddles as a duck or is
 * pulled back to its start. The pool keeps a list of the toys under its root, renewed whenever the
 * skin's spawner adds items. It splashes where something falls in or a press lands, and a press
 * also pushes the listed toys away.
 */
#include "app/hub/home/table_water.h"

#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_support.h"
#include "core/math_util.h"
#include "core/services/delayed_actions.h"
#include "core/services/sound_manager.h"
#include "platform/render/camera.h"
#include "platform/widgets/input.h"
#include "ui/framework/skins/skin_item_controller.h"

namespace {

constexpr float kPaddleForce = 0.05f;
constexpr float kReturnForce = 0.075f;
constexpr float kBlockedTurnFactor = 5;

bool IsTable(const Handle<Collider>& collider) { return collider && collider->GetNode()->Name() == "CardTable"; }

}  // namespace

void FloatingObject::OnCreate() {
  using TableSupport::RandomBetween;
  const Vec3 range = randomPosRange;
  const Vec3 offset{RandomBetween(-range.x, range.x), RandomBetween(-range.y, range.y),
                    RandomBetween(-range.z, range.z)};
  GetNode()->SetLocalPosition(GetNode()->LocalPosition() + offset);
  // Taken after the random offset, so a plain toy drifts back to its scattered place and not to
  // the authored one.
  startPos = GetNode()->WorldPosition();
  duckDirZ = GetNode()->LocalEuler().z;
  duckSpeed = RandomBetween(0.85f, 1.15f);
}

void FloatingObject::OnEnable() {
  dirDeltaFactor = 1;
  Get<RigidBody>()->centerOfMass = centerOfMass;
}

void FloatingObject::AddForce(Vec3 force) { Get<RigidBody>()->AddForce(force); }

bool FloatingObject::IsInWater() const {
  const Handle<BoxCollider> myCollider = Get<BoxCollider>();
  const Handle<BoxCollider> waterCollider = water->Get<BoxCollider>();
  // Two boxes overlap when each one's low corner is at or below the other's high corner on all
  // three axes; touching counts.
  const auto within = [](Vec3 low, Vec3 high) { return low.x <= high.x && low.y <= high.y && low.z <= high.z; };
  return within(myCollider->WorldMin(), waterCollider->WorldMax()) &&
         within(waterCollider->WorldMin(), myCollider->WorldMax());
}

void FloatingObject::Lift(Vec3 point, float share) {
  // The factor is 1 at the water level and grows with depth. With a threshold of 0.3, a point 0.15
  // below gives 1.5, and one 0.15 above gives 0.5, where the lift stops.
  const float forceFactor = 1 - (point.y - water->WorldPosition().y) / floatThreshold;
  if (forceFactor <= 0.5f) return;
  const Vec3 floatForce = Vec3{0, downForce, 0} - Physics::Gravity() * forceFactor;
  Get<RigidBody>()->AddForceAt(floatForce * share, point);
}

void FloatingObject::OnFixedStep() {
  if (!IsInWater()) return;
  const Vec3 position = GetNode()->WorldPosition();
  if (points.Empty()) Lift(position, 1);
  // The shares add up to 1, so adding points spreads the lift without making it stronger.
  for (Handle<Node> point : points) Lift(point->WorldPosition(), 1.0f / points.Count());
  isDuck ? Paddle() : AddForce((startPos - position).Normalized() * kReturnForce);
}

void FloatingObject::Paddle() {
  const Handle<Node> duck = GetNode();
  if (duck->Forward().z < 0.9f) {
    // With the default range a duck turns 3 to 6 degrees a second, and 15 to 30 while it is
    // blocked.
    duckDirZ += FrameClock::kFixedStep * TableSupport::RandomBetween(dirDelta.x, dirDelta.y) * dirDeltaFactor;
    if (duckDirZ > 360) duckDirZ = std::fmod(duckDirZ, 360.0f);
    duck->SetLocalEuler({duck->LocalEuler().x, duck->LocalEuler().y, duckDirZ});
  }
  AddForce(duck->Right() * (-kPaddleForce * duckSpeed));
}

void FloatingObject::ChangeDir() {
  // One call in ten reverses the turn: {-3, -6} becomes {3, 6}.
  if (Util::RandomUnit() < 0.1) dirDelta = -dirDelta;
}

void FloatingObject::OnContactBegin(const Collision& collision) {
  if (!isDuck || IsTable(collision.other)) return;
  dirDeltaFactor = kBlockedTurnFactor;
  ChangeDir();
}

void FloatingObject::OnContactEnd(const Handle<Collider>& other) {
  if (!isDuck || IsTable(other)) return;
  dirDeltaFactor = 1;
  // Contacts that end in quick succession leave a single pending call, timed from the last of
  // them.
  CancelCalls("ChangeDir");
  After(0.15f, &FloatingObject::ChangeDir).Named("ChangeDir");
}

void WaterForCardTable::UpdateFloatingObjects() {
  floatingObjects.Clear();
  if (floatingObjectsRoot)
    floatingObjects = floatingObjectsRoot->GetAllInChildren<FloatingObject>(Search::WithInactive);
}

void WaterForCardTable::OnEnable() {
  UpdateFloatingObjects();
  // The skin's item spawner drops toys under the root later; each drop is counted in.
  spawner = floatingObjectsRoot ? floatingObjectsRoot->GetInChildren<SkinItemController>(Search::WithInactive)
                                : Handle<SkinItemController>();
  // The key is kept because OnDisable needs it to unsubscribe.
  if (spawner) spawnerKey = spawner->onItemsAdded.Add(BindWeak([this] { UpdateFloatingObjects(); }));
  showEffect = false;
  StartRoutine(ClientUtil::DelayAction(5, BindWeak([this] { showEffect = true; })));
  cardTable = GetInParents<MainCardTable>();
  if (cardTable) cardTable->overrideDiamondDownSound = waterSplashSound;
}

void WaterForCardTable::OnDisable() {
  if (spawner) spawner->onItemsAdded.Remove(spawnerKey);
  spawner = {};
  showEffect = false;
  if (cardTable) cardTable->overrideDiamondDownSound.Clear();
}

void WaterForCardTable::Splash(Vec3 point) {
  TableSupport::SpawnAt(waterSplashEff, this, point);
  // Must come before the pick, which would otherwise divide by a count of zero.
  if (waterSplashSound.Empty()) return;
  SoundManager::Instance()->PlaySfx(waterSplashSound[Util::RandomInt() % waterSplashSound.Count()]);
}

void WaterForCardTable::OnTriggerBegin(const Handle<Collider>& other) {
  // Diamonds make no splash here; OnEnable has handed the table the splash sounds as their
  // override.
  if (showEffect && !other->GetNode()->Name().starts_with("Diamond")) Splash(other->GetNode()->WorldPosition());
}

void WaterForCardTable::OnFrame() {
  if (!cardTable || !cardTable->cam->IsActiveInScene()) return;
  if (!Input::WentDown() || !TableSupport::TouchFallsThrough()) return;
  const auto hit = Physics::CastRay(cardTable->cam->ScreenRay(Input::Position()));
  // The first thing hit has to belong to the pool's own body, so a press on a toy with a body of
  // its own makes no splash.
  if (!hit || hit->collider->AttachedBody() != Get<RigidBody>()) return;
  Splash(hit->point);
  for (Handle<FloatingObject> toy : floatingObjects) {
    if (!toy) continue;
    const Vec3 away = toy->GetNode()->WorldPosition() - hit->point;
    // The push falls with the square of the distance: at the default factor it is 0.5 at one unit
    // and 2 at half a unit. The length check keeps a toy right at the point from causing a
    // division by zero.
    if (away.Length() > 1e-5f) toy->AddForce(away.Normalized() * (splashForceFactor / Dot(away, away)));
  }
}
