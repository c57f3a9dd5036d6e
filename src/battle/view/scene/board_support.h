#pragma once

// What the battle screen's board files share: the views they move and small jobs on them.

#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/widget_support.h"
#include "core/local_text.h"
#include "core/math_util.h"
#include "core/services/node_util.h"
#include "core/services/sound_manager.h"
#include "core/text_util.h"
#include "platform/render/particle_system.h"
#include "platform/scene/tween.h"
#include "platform/widgets/layouts.h"

namespace board {

// For looks only: never the battle's generator.
inline Vec2 RandomInsideUnitCircle() {
  for (;;) {
    const float x = static_cast<float>(Util::RandomUnit() * 2 - 1);
    const float y = static_cast<float>(Util::RandomUnit() * 2 - 1);
    if (x * x + y * y <= 1) return {x, y};
  }
}

inline void PlaySound(const Ref<AudioClip>& clip) {
  if (clip) SoundManager::Instance()->PlaySfx(clip);
}

// Plays the particle systems at and below the node, the inactive ones too.
inline void PlayParticles(const NodeLike& node) {
  if (!node) return;
  for (const Handle<ParticleSystem> particles : node->GetAllInChildren<ParticleSystem>(Search::WithInactive)) {
    particles->Play();
  }
}

inline void StopParticles(const NodeLike& node) {
  if (!node) return;
  for (const Handle<ParticleSystem> particles : node->GetAllInChildren<ParticleSystem>(Search::WithInactive)) {
    particles->Stop();
  }
}

inline void SetShown(const NodeLike& node, bool shown) {
  if (node) node->SetActive(shown);
}

}  // namespace board
