/*
 * Runs the star's animation and can be started again: OnCreate notes the authored delays and
 * durations, Go brings the back part home and starts Fusion, and Fusion replays the tweens, waits
 * fusionSec, then hangs the back part on the star and plays the particles.
 */
#include "ui/widgets/cards/shooting_star.h"

#include "core/services/sound_manager.h"
#include "platform/render/particle_system.h"
#include "platform/scene/tweener.h"

void ShootingStar::OnCreate() {
  tweeners = GetAllInChildren<Tweener>(Search::WithInactive);
  delays = tweeners.Select([](const Handle<Tweener>& tween) { return tween->delay; });
  durations = tweeners.Select([](const Handle<Tweener>& tween) { return tween->duration; });
}

void ShootingStar::Go(bool isTr) {
  // An earlier run leaves this part under the star. Its place and turn are zeroed under the new
  // parent, but its scale is kept.
  const Vec3 scale = back->LocalScale();
  back->SetParent(GetNode(), Keep::LocalPose);
  back->SetLocalPosition({});
  back->SetLocalEuler({});
  back->SetLocalScale(scale);
  StartRoutine(Fusion());
}

Routine ShootingStar::Fusion() {
  if (soundStar) SoundManager::Instance()->PlaySfx(soundStar);
  for (int i = 0; i < tweeners.Count(); ++i) {
    tweeners[i]->ResetToBeginning();
    tweeners[i]->delay = delays[i];
    tweeners[i]->PlayForward();
    tweeners[i]->duration = durations[i];
  }
  co_await Seconds(fusionSec);
  back->SetParent(star, Keep::LocalPose);
  back->SetLocalPosition({});
  back->SetLocalEuler({});
  for (const Handle<ParticleSystem>& particles : starEffect) particles->Play();
}

void ShootingStar::OnDisable() {
  for (const Handle<ParticleSystem>& particles : starEffect) {
    if (particles) particles->Stop();
  }
}
