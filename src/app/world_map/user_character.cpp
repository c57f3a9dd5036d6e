/*
 * Builds the player's figure from a card image and walks it across the map. MovePath turns its
 * points into a Track, and a single tween then asks that track for the place at each share of the
 * way. Since the track measures distance, the speed stays even however the curves bend. Walking
 * and standing are both idle clips, swapped at the start and end of the walk.
 */
#include "app/world_map/user_character.h"

#include "battle/model/card_info.h"
#include "core/services/node_util.h"
#include "data/master/master_card.h"
#include "data/player/user_info.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"

namespace {

// A way as short straight pieces, each with the distance covered at its end.
class Track {
 public:
  explicit Track(Vec3 start) : points_{start}, covered_{0} {}

  void LineTo(Vec3 point) {
    // Both lists grow together, so covered_[i] is the distance from the start to points_[i].
    covered_.Add(covered_.Last() + (point - points_.Last()).Length());
    points_.Add(point);
  }
  void CurveTo(Vec3 control1, Vec3 control2, Vec3 end) {
    constexpr int kPieces = 8;
    const Vec3 start = points_.Last();
    for (int piece = 1; piece <= kPieces; ++piece) {
      const float t = static_cast<float>(piece) / kPieces, s = 1 - t;
      // The cubic Bezier formula. Halfway, at t = 0.5, the weights are 1/8, 3/8, 3/8 and 1/8; at t
      // = 1 only the end remains, so curves join without a gap.
      LineTo(start * (s * s * s) + control1 * (3 * s * s * t) + control2 * (3 * s * t * t) + end * (t * t * t));
    }
  }
  Vec3 At(float share) const {
    const float distance = share * covered_.Last();
    // The first entry is 0 and can't exceed a distance of 0 or more, so next - 1 is valid. The
    // strict comparison also passes over pieces of no length, which would divide by zero. With
    // distances 0, 4 and 10, a share of 0.5 means 5, a sixth of the way along the second piece.
    const int next = covered_.FindIndex([distance](float covered) { return covered > distance; });
    if (next < 0) return points_.Last();
    const float along = (distance - covered_[next - 1]) / (covered_[next] - covered_[next - 1]);
    return points_[next - 1] + (points_[next] - points_[next - 1]) * along;
  }

 private:
  List<Vec3> points_;
  List<float> covered_;
};

}  // namespace

std::string WorldMapUserCharacter::GetSpriteName(const Ref<UserInfo>& user) {
  return user->GetCardInfo(user->RepresentCardID)->GetCardImageString();
}

float WorldMapUserCharacter::GetImgScale(const Ref<UserInfo>& user) {
  return user->GetCardInfo(user->RepresentCardID)->GetMasterCard()->ImageScale;
}

void WorldMapUserCharacter::CreateCharacter(const std::string& img, float scale) {
  // The old figure goes first, so charRoot doesn't end up with two.
  if (spriteAni) Destroy(spriteAni->GetNode());
  spriteAni = CharacterManager::Instance()->CreateCharacter(img);
  const Handle<Node> figure = spriteAni->GetNode();
  figure->SetName(img);
  spriteAni->SetSort(0, "Default");
  figure->SetLayerWithChildren(GetNode()->Layer());  // the shadow, made below, takes the figure's
  spriteAni->PlayIdle("stand");
  figure->SetParent(charRoot);
  ClientUtil::InitTransform(figure);
  spriteAni->SimpleShadowOn({75, 30, 0});
  figure->SetLocalScale(scale);
}

void WorldMapUserCharacter::Apply(const Ref<UserInfo>& user) {
  const std::string img = GetSpriteName(user);
  // Works because CreateCharacter names the node after its image; the same image keeps the present
  // figure.
  if (!spriteAni || spriteAni->GetNode()->Name() != img) CreateCharacter(img, 1);
}

void WorldMapUserCharacter::MovePath(const List<Vec3>& path, float time) {
  const bool curved = path.Count() > 3;
  Track track(curved ? path.First() : GetNode()->WorldPosition());
  // Each group of four makes one curve, and a remainder of fewer than four is ignored. From the
  // second group on, the group's first point is unused, since the curve starts where the last one
  // ended.
  for (int at = 0; at + 3 < path.Count(); at += 4) track.CurveTo(path[at + 1], path[at + 2], path[at + 3]);
  if (!curved) track.LineTo(path.Last());

  // The walk is the figure's idle clip while it lasts: a clip played once would give way to standing after a round.
  spriteAni->PlayIdle(spriteAni->HasAnim("run") ? "run" : "walk");
  // A walk still under way would otherwise go on placing the figure and fight with the new one.
  Tween::CancelAll(this);
  // It faces right only while it goes right; going straight up or down, or not at all, it faces left.
  Tween::Number(this, 0, 1, time, [this, track, prevX = GetNode()->WorldPosition().x](float share) mutable {
    GetNode()->SetWorldPosition(track.At(share));
    const float x = GetNode()->WorldPosition().x;
    SetDir(prevX < x);
    prevX = x;
  }).OnComplete([this] { spriteAni->PlayIdle("stand"); });
}

void WorldMapUserCharacter::SetDir(bool isRight) { spriteAni->SetDirection(isRight); }

void WorldMapUserCharacter::PlayAnimation(const std::string& state) { spriteAni->PlayAnimation(state, false, "stand"); }
