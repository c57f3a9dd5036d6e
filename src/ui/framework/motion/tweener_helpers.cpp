/*
 * Starts, stops and rewinds tweeners, particles and clips, mostly as their node is shown or
 * hidden. The tweeners on or below a node are looked up anew on each call, while a group works on
 * the list it was given and the particle systems are collected once, on the first frame.
 */
#include "ui/framework/motion/tweener_helpers.h"

#include "platform/render/particle_system.h"
#include "platform/scene/clip.h"

List<Handle<Tweener>> ResetTweener::Tweeners() const {
  return resetChildren ? GetAllInChildren<Tweener>() : GetAll<Tweener>();
}

void ResetTweener::Reset() {
  for (Handle<Tweener> tweener : Tweeners()) tweener->Replay();
}

void ResetTweener::Stop() {
  for (Handle<Tweener> tweener : Tweeners()) tweener->SetEnabled(false);
}

void TweenRewinder::OnEnable() {
  for (Handle<Tweener> tweener : GetAllInChildren<Tweener>()) tweener->PlayForward();
}

void TweenRewinder::OnDisable() {
  for (Handle<Tweener> tweener : GetAllInChildren<Tweener>()) tweener->ResetToBeginning();
}

void TweenerGroup::StartTween() {
  for (Handle<Tweener> tweener : tweens) tweener->Replay();
}

void TweenerGroup::StopTween() {
  for (Handle<Tweener> tweener : tweens) tweener->SetEnabled(false);
}

bool TweenerGroup::IsTweening() const {
  // Reads the same enabled flag that StopTween clears; an empty group is not tweening.
  return tweens.Any([](const Handle<Tweener>& tweener) { return tweener->IsEnabled(); });
}

void TokenZoomScaler::ChangeScale(float scale, float time, float delay, Ease ease) {
  // A repeated target leaves the running tween alone, even if the time or ease differs. The
  // initial -1 lets a first call with any positive scale through.
  if (std::exchange(curScale, scale) == scale) return;
  Tween::CancelAll(this);
  Tween::Scale(this, scale, time).Eased(ease).Delay(delay);
}

void ParticleRewinder::OnFirstFrame() { particles = GetAllInChildren<ParticleSystem>(); }

void ParticleRewinder::OnFrame() {
  for (Handle<ParticleSystem> system : particles) {
    if (force) {
      system->HoldAt(time, 1);
    } else {
      system->Resume();
    }
  }
}

void AppearAnimationControl::OnLateFrame() {
  const Handle<ClipPlayer> player = Get<ClipPlayer>();
  const std::string clip = player->CurrentClip();
  if (!clip.empty() && (!player->IsPlaying() || player->Time() >= player->Length(clip))) player->SetEnabled(false);
}
