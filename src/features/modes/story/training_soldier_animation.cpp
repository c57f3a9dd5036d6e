/*
 * Lets a scene's clip drive a group of soldier figures. OnCreate files the animators under their
 * node names, OnEnable prepares the figures for drawing and starts the clip, and the clip's events
 * call the Move, Idle and Win methods, which look the soldiers up by number.
 */
#include "features/modes/story/training_soldier_animation.h"

#include "platform/render/renderers.h"
#include "platform/scene/clip.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/characters/sprite_animation.h"

namespace {

// Has to match the node names in the scene: soldier 2 is looked up as "병사2".
std::string ActorName(int soldier) { return Format("병사{0}", soldier); }

}  // namespace

void TrainingSoldierAnimation::OnCreate() {
  for (const Handle<SimpleCharAnimator>& actor :
       GetNode()->GetAllInChildren<SimpleCharAnimator>(Search::WithInactive)) {
    // Inactive soldiers are searched too, so one that is switched on later can already be found.
    actorMap.Set(actor->GetNode()->Name(), actor);
  }
  anim = Get<ClipPlayer>();
}

void TrainingSoldierAnimation::OnEnable() {
  // The soldiers are drawn with their screen, in its place among the screens however that is raised, and under
  // whatever opens above it: a figure's parts stand in the order of its tree, as they do in their own sorting.
  for (const auto& [name, actor] : actorMap) {
    if (!actor) continue;
    // Init runs before charAni is read, and again on each showing.
    actor->Init();
    const Handle<SpriteAnimation> figure = actor->charAni;
    if (!figure) continue;
    List<Handle<SpriteRenderer>> renderers = figure->parts;
    if (figure->simpleShadow) renderers.Insert(0, figure->simpleShadow);
    for (const Handle<SpriteRenderer>& renderer : renderers) {
      renderer->sortingOrder = 0;
      renderer->sortingLayer = "Default";
    }
  }
  // Without a clip player or a clip name the figures are still set up, but nothing drills them.
  if (!anim || anim->autoPlay.empty()) return;
  anim->Rewind();
  anim->Play(anim->autoPlay);
}

void TrainingSoldierAnimation::Move(int soldier) {
  const Handle<SimpleCharAnimator> actor = actorMap.GetOr(ActorName(soldier));
  // A number with no soldier, or a soldier with no figure, is passed over, so a scene may have
  // fewer than four.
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
