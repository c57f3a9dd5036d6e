/*
 * Turns the showing and hiding of a component into requests to the sound manager. Play picks a
 * clip through GetClip, then plays it at once or after the delay; without a manager nothing
 * sounds.
 */
#include "core/services/sfx_players.h"

#include "core/math_util.h"
#include "core/services/sound_manager.h"

namespace {

constexpr std::string_view kDelayedPlay = "PlayDelayed";

Ref<AudioClip> AnyOf(const List<Ref<AudioClip>>& clips) {
  return clips.Empty() ? nullptr : clips[Util::RandomInt() % clips.Count()];
}

}  // namespace

void PlaySfxBase::Play(bool onClose) {
  curPlayClip = GetClip();
  if (!curPlayClip) return;
  if (delay <= 0) {
    PlayNow();
  } else if (!onClose) {
    StartRoutine(PlayDelayed(), kDelayedPlay);
  } else if (const Handle<SoundManager> manager = SoundManager::Instance()) {
    manager->StartRoutine(PlayDelayed());  // This component's own routines end as it is hidden.
  }
}

Routine PlaySfxBase::PlayDelayed() {
  // PlayNow reads curPlayClip after the wait, so another Play in the meantime changes what is
  // heard.
  co_await Seconds(delay);
  PlayNow();
}

void PlaySfxBase::PlayNow() {
  if (const Handle<SoundManager> manager = SoundManager::Instance()) manager->PlaySfx(curPlayClip, oneShot, FadeIn);
}

void PlaySfxBase::OnEnable() {
  if (playAwake) Play();
}

void PlaySfxBase::OnDisable() {
  // Cancels a delayed opening sound first, so that it cannot follow the closing one.
  StopRoutine(kDelayedPlay);
  if (playClose) Play(true);
}

void PlaySfxLoop::SetClip(const Ref<AudioClip>& newClip) {
  clip = newClip;
  if (IsActive()) Play();
}

void PlaySfxLoop::Stop() {
  if (const Handle<SoundManager> manager = SoundManager::Instance()) manager->StopSfx(FadeOut);
}

void PlaySfxLoop::OnDisable() {
  PlaySfxBase::OnDisable();
  // With playClose the base has just asked for the clip, and stopping would cut it off.
  if (!playClose) Stop();
}

void PlaySfxRandom::OnCreate() {
  clips.RemoveAll([](const Ref<AudioClip>& entry) { return !entry; });
}

Ref<AudioClip> PlaySfxRandom::GetClip() const { return AnyOf(clips); }

Ref<AudioClip> SoundsPlayer::GetSfx() const { return AnyOf(sounds); }

void SoundsPlayer::PlaySfx() {
  if (const Handle<SoundManager> manager = SoundManager::Instance()) manager->PlaySfx(GetSfx());
}
