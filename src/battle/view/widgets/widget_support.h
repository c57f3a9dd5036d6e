#pragma once

// What the source files of the battle's widgets share.

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/widgets/battle_board.h"
#include "core/radio_station.h"
#include "core/util.h"
#include "data/master/master_records.h"
#include "data/master/tier_color.h"
#include "platform/physics/physics.h"
#include "platform/render/renderers.h"
#include "platform/scene/resources.h"
#include "platform/scene/spring.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/widgets/optional_widgets.h"

// For looks only: it is no draw of the battle's.
inline float RandomBetween(float least, float most) {
  return least + (most - least) * static_cast<float>(Util::RandomUnit());
}

// A shown copy of a template, at its parent's origin.
template <class T>
Handle<T> ShowCopy(const Handle<T>& original, const NodeLike& parent) {
  const Handle<T> copy = Instantiate(original, parent);
  ClientUtil::InitTransform(copy);
  copy->SetActive(true);
  return copy;
}
