/*
 * Small helpers for the card table: random picks, the press test, and placing copies of effects.
 */
#include "app/hub/home/table_support.h"

#include "core/math_util.h"
#include "platform/widgets/input.h"
#include "ui/framework/parts/small_controls.h"

namespace TableSupport {

float RandomBetween(float least, float most) { return Lerp(least, most, static_cast<float>(Util::RandomUnit())); }

// An even height combined with an even turn about the vertical spreads directions evenly over the
// sphere. A height of 0.6 leaves a horizontal reach of 0.8, so the length stays 1.
Vec3 RandomDirection() {
  const float height = RandomBetween(-1, 1);
  const Vec3 onMeridian{std::sqrt(1 - height * height), height, 0};
  return Quat::FromAxisAngle({0, 1, 0}, RandomBetween(0, 360)) * onMeridian;
}

bool TouchFallsThrough() { return FallThrough::CheckFallThrough(Input::Selected()); }

Handle<Node> Spawn(const Handle<Node>& effect, const NodeLike& parent) {
  const Handle<Node> copy = Instantiate(effect, parent);
  copy->ResetLocalPose();
  copy->SetLayerWithChildren(copy->Parent()->Layer());
  copy->SetActive(true);
  return copy;
}

Handle<Node> SpawnAt(const Handle<Node>& effect, const NodeLike& parent, Vec3 worldPoint) {
  const Handle<Node> copy = Spawn(effect, parent);
  copy->SetWorldPosition(worldPoint);
  return copy;
}

}  // namespace TableSupport
