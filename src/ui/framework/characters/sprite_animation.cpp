/*
 * Runs a figure's clips, draw order and sounds, and holds the steps with which tools prepare its
 * template. PlayAnimation queues `idleState` behind a clip, so changing that field decides where
 * the figure returns to; Sleep swaps it and keeps the former one for waking. A stop set by
 * StopAnimation outranks the resume that starting a clip brings. Parts and their copies are sorted
 * as one block, counted from `minSortOrder`. The tool methods tie sprites to parts by position in
 * `partSpriteNames`.
 */
#include "ui/framework/characters/sprite_animation.h"

#include "core/math_util.h"
#include "core/services/sound_manager.h"
#include "ui/framework/characters/character_manager.h"

namespace {

void PlayAnyOf(const List<Ref<AudioClip>>& sounds) {
  // The test also keeps the remainder from dividing by zero.
  if (!sounds.Empty()) SoundManager::Instance()->PlaySfx(sounds[Util::RandomInt() % sounds.Count()]);
}

}  // namespace

void SpriteAnimation::OnCreate() {
  // The lists may differ in length: with five parts and three names, the last two parts keep the
  // sprites they have.
  for (int i = 0; i < std::min(parts.Count(), partSpriteNames.Count()); ++i) {
    parts[i]->sprite = CharacterManager::Instance()->GetSpritePart(partSpriteNames[i]);
  }
  if (!parts.Empty()) sortingLayerName = parts.First()->sortingLayer;
}

// A figure that is enabled again goes to its idle clip, whatever it was playing before.
void SpriteAnimation::OnEnable() {
  if (!idleState.empty()) PlayAnimation(idleState);
}

void SpriteAnimation::PlayAnimation(const std::string& state, bool playFromStart, const std::string& nextIdleState) {
  // Comes before the lookup, so a paused figure moves again even if it lacks the clip.
  ResumeAnimation();
  if (!HasAnim(state)) return;
  if (playFromStart && ani->IsPlayingClip(state)) ani->Rewind();
  ani->Play(state);
  currState = state;
  // Must precede the queueing: with "cheer" given here, "cheer" follows this clip and remains the
  // idle clip.
  if (!nextIdleState.empty()) idleState = nextIdleState;
  if (!idleState.empty()) ani->Queue(idleState);
}

void SpriteAnimation::PlayAnimationThen(const std::string& state, const std::string& nextState) {
  ResumeAnimation();
  currState = state;
  ani->Play(state);
  ani->Queue(nextState);
}

void SpriteAnimation::PlayIdle(const std::string& state) {
  idleState = state;
  PlayAnimation(idleState);
}

void SpriteAnimation::QueueIdle(const std::string& state) {
  idleState = state;
  ani->Queue(state);
}

// `currState` is the clip last asked for; it does not change when the queued one takes over.
std::optional<AnimState> SpriteAnimation::GetCurAnimState() const {
  if (!HasAnim(currState)) return std::nullopt;
  return AnimState{ani, currState};
}

// Lifts a PauseAnimation, but not a StopAnimation, which holds until it is called with false.
void SpriteAnimation::ResumeAnimation() {
  if (!aniStop) ani->SetEnabled(true);
}

void SpriteAnimation::StopAnimation(bool stop) {
  aniStop = stop;
  ani->SetEnabled(!stop);
}

void SpriteAnimation::ChangeAnimSpeed(float duration, float delay, float from, float to) {
  const std::optional<AnimState> state = GetCurAnimState();
  if (!state) return;
  speedTween_.Cancel();
  // The tween holds the state by value, so it goes on setting the speed of the clip that was
  // current at the call, even after another starts.
  speedTween_ = Tween::Number(this, from, to, duration, [state](float speed) { state->SetSpeed(speed); }).Delay(delay);
}

void SpriteAnimation::Sleep(bool asleep) {
  if (!asleep) {
    asleep_ = false;
    // The exchange empties the saved name, so waking a second time does not restart the idle clip.
    if (!oriIdleState.empty()) PlayIdle(std::exchange(oriIdleState, {}));
    return;
  }
  // Without both sleep clips the present clip slows to an eighth of its speed over half a second,
  // and the idle clip stays.
  if (!HasAnim("sleep") || !HasAnim("sleep_start")) return ChangeAnimSpeed(0.5f, 0, 1, 0.125f);
  // Falling asleep again keeps the clip to wake up to: "sleep" itself would never wake.
  if (!std::exchange(asleep_, true)) oriIdleState = idleState;
  // Set first, because PlayAnimation queues the idle clip behind "sleep_start".
  idleState = "sleep";
  PlayAnimation("sleep_start");
  ani->Queue("sleep");
}

List<Handle<SpriteRenderer>> SpriteAnimation::PartsAndCopies() const {
  List<Handle<SpriteRenderer>> all = parts;
  all.AddRange(shadow);
  all.AddRange(outline);
  return all;
}

void SpriteAnimation::SetSort(int order, const std::string& layerName) {
  for (Handle<SpriteRenderer> renderer : PartsAndCopies()) {
    if (!layerName.empty()) renderer->sortingLayer = layerName;
    // Moves by the difference to the last order, which keeps the distances. From 1 to 101 a part
    // at 3 goes to 103; a later move to 11 brings it to 13.
    renderer->sortingOrder += order - minSortOrder;
    maxSortOrder = std::max(maxSortOrder, renderer->sortingOrder);
  }
  minSortOrder = order;
  if (!layerName.empty()) sortingLayerName = layerName;
  if (!simpleShadow) return;
  simpleShadow->sortingOrder = order;
  if (!layerName.empty()) simpleShadow->sortingLayer = layerName;
}

void SpriteAnimation::SetDirection(bool isRight) {
  Vec3 scale = GetNode()->LocalScale();
  // A positive x faces left. Setting the sign rather than flipping it keeps the size and lets the
  // same call be repeated: 1.5 becomes -1.5 and stays so.
  scale.x = std::copysign(scale.x, isRight ? -1.0f : 1.0f);
  GetNode()->SetLocalScale(scale);
}

void SpriteAnimation::ShowWeapon(bool show) {
  for (Handle<SpriteRenderer> part : parts) {
    // Weapons are told by the name of the node above the part.
    if (part->GetNode()->Parent()->Name().starts_with("wp_")) part->SetActive(show);
  }
}

float SpriteAnimation::Height() const {
  float height = 0;
  for (Handle<SpriteRenderer> part : parts) {
    // A top of 100 at a scale of 1.5 counts as 150; the part's position is not added. The result
    // is 0 when no part has a sprite.
    if (part->sprite) height = std::max(height, part->LocalRect().Top() * part->GetNode()->LocalScale().y);
  }
  return height;
}

void SpriteAnimation::PlayAttackSound() { PlayAnyOf(atkSound); }
void SpriteAnimation::PlaySkillSound() { PlayAnyOf(sklSound); }
void SpriteAnimation::PlayPickSound() { PlayAnyOf(pickSound); }
void SpriteAnimation::PlayWinSound() { PlayAnyOf(winSound); }
void SpriteAnimation::PlayDamageSound() { PlayAnyOf(dmgSound); }
void SpriteAnimation::PlayHowlingSound() { PlayAnyOf(howlingSound); }

void SpriteAnimation::PlayDieSound() {
  if (!dmgSound.Empty()) SoundManager::Instance()->PlaySfx(dmgSound.Last());
}

void SpriteAnimation::SaveSpriteName() {
  partSpriteNames = parts.Select([](const Handle<SpriteRenderer>& part) {
    const std::string path = part->sprite ? part->sprite->Name() : "";
    // "chars/warrior_1.body" gives "warrior_1.body". Without a slash the search result wraps to 0
    // and the whole name is kept. A part with no sprite saves an empty name, which keeps the two
    // lists in step.
    return path.substr(path.rfind('/') + 1);
  });
}

void SpriteAnimation::RemoveBuiltinSprites() {
  Log::Info(GetNode()->Name());
  // A second run would find the sprites gone and save empty names over the good ones.
  if (!partSpriteNames.Empty()) return;
  SaveSpriteName();
  for (Handle<SpriteRenderer> renderer : PartsAndCopies()) renderer->sprite = nullptr;
}

void SpriteAnimation::UpdatePartsWithPartSpriteNames(const List<Ref<Texture>>& sprites) {
  for (int i = 0; i < partSpriteNames.Count(); ++i) {
    // Compares the short form that SaveSpriteName stores. There must be at least as many parts as
    // names.
    parts[i]->sprite = sprites.Find([&](const Ref<Texture>& sprite) {
      return sprite->Name().substr(sprite->Name().rfind('/') + 1) == partSpriteNames[i];
    });
  }
}

void SpriteAnimation::WeirdOptimize() {
  // Saved names mean that empty parts get their sprites in OnCreate, so they must not be removed
  // as unused.
  if (!partSpriteNames.Empty()) return;
  // Gathered before the lists are cut down, or the renderers to destroy could no longer be found.
  const List<Handle<SpriteRenderer>> all = PartsAndCopies();
  parts.RemoveAll([](const Handle<SpriteRenderer>& part) { return !part->sprite; });
  shadow.Clear();
  outline.Clear();
  for (Handle<SpriteRenderer> renderer : all) {
    if (!parts.Contains(renderer)) DestroyNow(renderer);
  }
}

void SpriteAnimation::SortOrderNormalize() {
  if (parts.Empty()) return;
  Log::Info(GetNode()->Name());
  int lowest = std::numeric_limits<int>::max();
  for (Handle<SpriteRenderer> part : parts) lowest = std::min(lowest, part->sortingOrder);
  for (Handle<SpriteRenderer> part : parts) {
    // Puts the lowest part on 2, so parts at 5, 7 and 9 become 2, 4 and 6. That is one above
    // `minSortOrder` at its initial 1, the place SetSort gives the simple shadow.
    part->sortingOrder += 2 - lowest;
    // Effects go before or behind the whole figure.
    if (part->material && part->material->name == "CharAnimSprite_Eff") {
      // Judged by the shifted order: an effect now at 14 goes to 99, one at 8 to 0.
      part->sortingOrder = part->sortingOrder > 10 ? 99 : 0;
    }
  }
}
