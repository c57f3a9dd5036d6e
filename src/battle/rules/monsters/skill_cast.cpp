/*
 * Gives skill extensions and effects their access to the battle and to the message tree, by
 * forwarding to the master and to the context of the firing.
 */
#include "battle/rules/monsters/skill_cast.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"

Ref<BattleSnapShot> SkillCast::Battle() const { return master.battleStatus; }

Ref<BattleUser> SkillCast::User() const { return master.User(); }

Ref<StageInfo> SkillCast::Stage() const { return master.CurrentStage(); }

Ref<GameMessage> SkillCast::Make(MessageType type) const { return master.NewMessage(type); }

void SkillCast::Append(const Ref<GameMessage>& message) const { context->Add(message); }

Ref<GameMessage> SkillCast::Emit(MessageType type) const { return context->Add(master, type); }

Ref<GameMessage> SkillCast::EmitFor(const Ref<MonsterInfo>& target, MessageType type) const {
  return Emit(type)->Target(target->ID);
}

void SkillCast::Show(const Ref<MonsterEff>& effect, const Ref<MonsterInfo>& target,
                     const Ref<GameMessage>& parent) const {
  // The target takes the caster's place in a new cast, which carries no item ID.
  if (effect) effect->Play({master, target, parent ? parent : context});
}

// With ratios of 2 and 0.1, a caster of 100 attack and 5000 health gives 200 + 500 = 700.
int64_t SkillCast::ScaledPower(double atkRatio, double healthRatio) const {
  return ToInt64(healthRatio * caster->health + atkRatio * caster->attack);
}
