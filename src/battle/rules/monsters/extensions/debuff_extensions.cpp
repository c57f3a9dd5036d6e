/*
 * Applies, removes and weakens debuffs on monsters, and answers whether a kind of debuff is
 * blocked. Debuff kinds arrive from data as text and are compared with the enum's names. Applying
 * and removing end with a message per target that carries its debuffs, whereas weakening edits the
 * values silently.
 */
#include "battle/rules/monsters/extensions/debuff_extensions.h"

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/skill_cast.h"
#include "battle/rules/rule_steps.h"
#include "core/client_util.h"
#include "core/util.h"

std::string MSDebuffImmune::GetDesc(const std::string& desc) const {
  List<std::string> names;
  for (const std::string& immune : Immunes) {
    if (immune != "NONE") names.Add(ClientUtil::GetLocalStr("MonDebuff_Name_" + immune));
  }
  return ClientUtil::GetLocalStr(desc, false, Text::Join(names, ", "));
}

// An entry must match the enum name as EnumName spells it, or it blocks nothing.
bool MSDebuffImmune::CheckImmune(DebuffType debuffType) const { return Immunes.Contains(EnumName(debuffType)); }

void MSActiveDebuff::Do(const SkillCast& cast) {
  // Empty or "None" text is not parsed and gives no parameters. The result is built once and
  // shared by all targets.
  const Dict params =
      Util::IsNullOrEmptyOrNone(DebuffParamData) ? Dict() : Util::JsonDataToDic(ParseJson(DebuffParamData));
  for (const auto& target : GetTargetMonsters(cast.master, cast.caster, TargetMon)) {
    target->ActivateDebuff(cast.Battle(), LifeTime, Value, DebuffType, params);
    cast.Append(MakeDebuffsMessage(cast.master, target));
  }
}

void MSRemoveDebuff::Do(const SkillCast& cast) {
  const bool all = TargetDebuffs.Contains("All");
  for (const auto& target : GetTargetMonsters(cast.master, cast.caster, TargetMon)) {
    const auto ending = target->debuffs.Where(
        [&](const Ref<MonsterDebuff>& debuff) { return all || TargetDebuffs.Contains(EnumName(debuff->debuffType)); });
    // Each debuff is deactivated while it is still in the target's list; only then are the
    // collected ones dropped.
    for (const auto& debuff : ending) debuff->Deactivate(target, cast.master, cast.context);
    target->debuffs.RemoveAll([&](const Ref<MonsterDebuff>& debuff) { return ending.Contains(debuff); });
    cast.Append(MakeDebuffsMessage(cast.master, target));
  }
}

void MSResistDebuff::Do(const SkillCast& cast) {
  if (Resistance == 0) return;
  for (const auto& debuff : cast.caster->DebuffsOf(DebuffType)) {
    // Rounds down: 25 with a Resistance of 0.5 becomes 12. A debuff that reaches 0 stays in the
    // list, and its lifetime is untouched.
    debuff->value = std::floor(debuff->value * (1 - Resistance));
  }
}

std::string MSResistDebuff::GetDesc(const std::string& desc) const {
  return ClientUtil::GetLocalStr(desc, false, Resistance);
}
