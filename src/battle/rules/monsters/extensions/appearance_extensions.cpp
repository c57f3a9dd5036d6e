/*
 * Runs the monster skill extensions that alter a monster's picture, animation, parts, gauge and
 * items. Changes that the rules must remember are written to the MonsterInfo before the message
 * about them goes out; the others exist only as a message. The gauge extensions share
 * damageGaugeValue and its maximum oriDamageGaugeValue. Items are attached under a fresh battle
 * ID, which is how a running item skill later finds its own item to remove.
 */
#include "battle/rules/monsters/extensions/appearance_extensions.h"

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/extensions/debuff_extensions.h"
#include "battle/rules/monsters/extensions/health_extensions.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/skill_cast.h"
#include "battle/rules/rule_steps.h"

namespace {

// The living monsters of one kind, or the caster when no kind is given.
List<Ref<MonsterInfo>> KindOrCaster(const SkillCast& cast, int masterMonsterID) {
  // A negative kind, the default in both extensions that call this, means the caster, and that
  // path does not check whether it is alive.
  if (masterMonsterID < 0) return {cast.caster};
  return LivingMonsters(cast.master).Where([masterMonsterID](const Ref<MonsterInfo>& monster) {
    return monster->MasterMonsterID == masterMonsterID;
  });
}

bool HoldsHitPointsUp(const Ref<MonsterSkill>& skill) {
  return skill->GetExtensions<MSActiveDebuff>().Any(
      [](const Ref<MSActiveDebuff>& extension) { return extension->DebuffType == DebuffType::FixHPAboveValue; });
}

int RegenLimit(const MonsterInfo& mi) {
  // Only the first regenerating skill counts, and only its first MSRegenHP; a monster without one
  // has a limit of 0.
  const Ref<MonsterSkill> regen = mi.MonsterSkills.Find(&MonsterSkill::HasExtension<MSRegenHP>);
  return regen ? regen->GetExtensions<MSRegenHP>().First()->MaxRegenCount : 0;
}

void EmitGauge(const SkillCast& cast) {
  const Ref<GameMessage> message = cast.EmitFor(cast.caster, MessageType::UpdateExtraGauge);
  message->Set("Curr", cast.caster->damageGaugeValue)->Set("Max", cast.caster->oriDamageGaugeValue);
}

}  // namespace

void MSTransform::Do(const SkillCast& cast) {
  const Ref<MonsterInfo> target = KindOrCaster(cast, TargetMID).GetOr(0);
  // A monster that already wears the picture gets no second message.
  if (!target || target->treated || target->Img == Img) return;
  target->Img = Img;
  cast.EmitFor(target, MessageType::MonsterTransform)->Set("Img", Img);
}

void MSChangeIdleAnim::Do(const SkillCast& cast) {
  // Nothing is stored on the monsters, so the message is the whole change.
  for (const auto& target : KindOrCaster(cast, TargetMonsterMID)) {
    const Ref<GameMessage> message =
        cast.EmitFor(target, MessageType::ChangeMonsterIdleAnim)->Set("IdleName", IdleName);
    if (!Particle.empty()) message->Set("Particle", Particle);
  }
}

void MSSetActiveAniParts::Do(const SkillCast& cast) {
  const Ref<GameMessage> message = cast.EmitFor(cast.caster, MessageType::SetActiveMonAniParts);
  message->Set("PartsList", PartsList)->Set("Active", Active)->Set("LimitIndex", GetLimitIndex(cast.caster));
}

int MSSetActiveAniParts::GetLimitIndex(const Ref<MonsterInfo>& mi) const {
  if (LimitIndexType == "RegenCount") return mi->regenCount;
  if (LimitIndexType == "PartsCount") return PartsList.Count();
  // The full list is switched only if the history holds a skill with a FixHPAboveValue debuff;
  // otherwise the result falls through to 0.
  if (LimitIndexType == "ActivatedSkill" && mi->MonsterSkillActivateHistory.Any(HoldsHitPointsUp)) {
    return PartsList.Count();
  }
  return 0;
}

void MSSetActiveExtraGauge::Do(const SkillCast& cast) {
  cast.EmitFor(cast.caster, MessageType::SetActiveExtraGauge)->Set("Active", Active);
}

void MSSetExtraGauge::Do(const SkillCast& cast) {
  MonsterInfo& mi = *cast.caster;
  if (GaugeType == "RegenCount") {
    // The maximum is set first because the current value is derived from it: a limit of 3 after
    // one regeneration shows 2 of 3.
    mi.oriDamageGaugeValue = RegenLimit(mi);
    mi.damageGaugeValue = mi.oriDamageGaugeValue - mi.regenCount;
  } else if (GaugeType == "AddValue") {
    // Clamped at both ends: 90 of 100 plus 20 stops at 100, and 10 minus 30 stops at 0.
    mi.damageGaugeValue = std::min(std::max<int64_t>(0, mi.damageGaugeValue + Value), mi.oriDamageGaugeValue);
  }
  // Sent for every GaugeType, even when neither branch changed the numbers.
  EmitGauge(cast);
}

void MSRefillExtraGauge::Do(const SkillCast& cast) {
  cast.caster->damageGaugeValue = cast.caster->oriDamageGaugeValue;
  EmitGauge(cast);
}

void MSAddItem::Do(const SkillCast& cast) {
  for (const auto& target : GetTargetMonsters(cast.master, cast.caster, Target)) {
    // Each target needs its own copy, since the ID and the skills are written into it. Writing to
    // Item itself would add the skills again at every cast.
    const Ref<MonsterItemInfo> item = Clone(Item);
    item->ID = cast.Battle()->GetNextID();
    const Ref<MasterMonsterItem> row = item->GetMasterData();
    // Checked before the item is attached, so an unknown item never reaches this target; targets
    // handled earlier keep theirs.
    if (!row) throw KeyError("no monster item is called " + item->GUID);
    for (const Value& json : row->Skills) item->Skills.Add(MonsterSkill::Read(json));

    // The item is already worn and announced when its Added event runs.
    target->MonsterItems.Add(item);
    cast.EmitFor(target, MessageType::AddMonsterItem)->Set("ItemInfo", item);
    // The item greets the monster that gave it, not the one that wears it.
    item->OnEvent(cast.master, cast.caster, MonsterItemEvent::Added, cast.context);
  }
}

void MSIRemoveSelf::Do(const SkillCast& cast) {
  List<Ref<MonsterItemInfo>>& items = cast.caster->MonsterItems;
  // Matches the ID that was given on attaching, so of two copies of one item only the one whose
  // skill runs is removed.
  const int index = items.FindIndex([&](const Ref<MonsterItemInfo>& item) { return item->ID == cast.monsterItemId; });
  if (index < 0) return;

  // The local reference keeps the item alive for the message and the Removed event after it has
  // left the list.
  const Ref<MonsterItemInfo> item = items.RemoveAt(index);
  cast.EmitFor(cast.caster, MessageType::RemoveMonsterItem)->Set("ItemID", item->ID);
  item->OnEvent(cast.master, cast.caster, MonsterItemEvent::Removed, cast.context);
}
