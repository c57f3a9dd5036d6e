#include "features/modes/story/training_soldier_animation.h"

#include "platform/scene/clip.h"
#include "platform/widgets/panel.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/characters/sprite_animation.h"

namespace {

std::string ActorName(int soldier) { return Format("병사{0}", soldier); }

}  // namespace

void TrainingSoldierAnimation::OnCreate() {
  for (const Handle<SimpleCharAnimator>& actor :
       GetNode()->GetAllInChildren<SimpleCharAnimator>(Search::WithInactive)) {
    actorMap.Set(actor->GetNode()->Name(), actor);
  }
  anim = Get<ClipPlayer>();
}

void TrainingSoldierAnimation::OnEnable() {
  // A screen over a battle is drawn in the battle's place: the soldiers stand just in front of where their screen is
  // drawn, so that they are neither lost behind it nor drawn over what opens above it.
  for (const auto& [name, actor] : actorMap) {
    if (!actor) continue;
    if (const Handle<Panel> panel = actor->GetInParents<Panel>()) {
      const auto [layer, order] = panel->DrawnSorting();
      actor->sortingLayerName = layer;
      actor->sortOrder = order + 1 - panel->sortingOrder;  // Init adds the panel's own order
    }
    actor->Init();
  }
  if (!anim || anim->autoPlay.empty()) return;
  anim->Rewind();
  anim->Play(anim->autoPlay);
}

void TrainingSoldierAnimation::Move(int soldier) {
  const Handle<SimpleCharAnimator> actor = actorMap.GetOr(ActorName(soldier));
  if (actor && actor->charAni) actor->charAni->PlayAnimation("walk");
}

void TrainingSoldierAnimation::Idle(int soldier) {
  const Handle<SimpleCharAnimator> actor = actorMap.GetOr(ActorName(soldier));
  if (actor && actor->charAni) actor->charAni->PlayIdle("stand");
}

void TrainingSoldierAnimation::Win(int soldier) {
  const Handle<SimpleCharAnimator> actor = actorMap.GetOr(ActorName(soldier));
  if (actor && actor->charAni) actor->charAni->PlayAnimation("win");
}

void TrainingSoldierAnimation::MoveAll() {
  for (int soldier = 1; soldier <= kSoldiers; ++soldier) Move(soldier);
}

void TrainingSoldierAnimation::IdleAll() {
  for (int soldier = 1; soldier <= kSoldiers; ++soldier) Idle(soldier);
}

void TrainingSoldierAnimation::WinAll() {
  for (int soldier = 1; soldier <= kSoldiers; ++soldier) Win(soldier);
}
