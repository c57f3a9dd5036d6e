/*
 * Decides whether a debuff takes hold on a monster, what it changes at once and what it leaves
 * behind when it ends. ActivateDebuff checks immunity, then runs the type's own roll or effect,
 * and only then adds the entry to the monster's list. EndDebuffs calls Deactivate on the entries
 * of one type and then removes them. Some endings add new debuffs to that same list, so code that
 * walks it while ending debuffs has to allow for growth.
 */
#include "battle/rules/monsters/monster_debuff.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/rules/monsters/extensions/debuff_extensions.h"
#include "battle/rules/monsters/monster_info.h"

namespace {

constexpr int kSleepImmunityTurns = 6;
constexpr int kFreezeResistTurns = 99;

// Adds straight to the list, past ActivateDebuff, so neither immunity nor a roll can stop these
// debuffs.
void AddFollowUp(const Ref<MonsterInfo>& mi, GameMaster& master, DebuffType type, int turns, double strength) {
  mi->debuffs.Add(New<MonsterDebuff>(type, turns, master.battleStatus->GetNextID(), strength));
}

// Each freeze that a monster has been through shortens the next one by a turn.
void HardenAgainstFreeze(const Ref<MonsterInfo>& mi, GameMaster& master) {
  // The value of the entry is the count: the first freeze to end starts it at 1, and the next
  // raises it to 2 and renews its 99 turns.
  if (mi->HasDebuff(DebuffType::FreezeResist) == 0) {
    AddFollowUp(mi, master, DebuffType::FreezeResist, kFreezeResistTurns, 1);
    return;
  }
  const Ref<MonsterDebuff> resistance = mi->FindDebuff(DebuffType::FreezeResist);
  resistance->lifeTime = kFreezeResistTurns;
  resistance->value += 1;
}

}  // namespace

MonsterDebuff::MonsterDebuff(DebuffType type, int turns, int id, double strength)
    : debuffType(type), lifeTime(turns), ID(id), value(strength) {}

void MonsterDebuff::Deactivate(const Ref<MonsterInfo>& mi, GameMaster& master,
                               const Ref<GameMessage>& parentMsg) const {
  // Only the effects are settled here; the entry stays in the list until the caller removes it.
  switch (debuffType) {
    case DebuffType::AtkDecreaseFixed:
    case DebuffType::AtkDecreaseRatio: mi->attack += ToInt64(value); break;
    case DebuffType::DefDecreaseFixed:
    // The sum is formed in 64 bits, because overflow of a signed 32-bit addition is undefined in
    // C++.
    case DebuffType::DefDecreaseRatio: mi->defence = WrapToInt32(int64_t{mi->defence} + ToInt32(value)); break;
    case DebuffType::Poison:
      // Takes back the attack that TakePoison added, using the same conversion so that the amounts
      // match.
      if (mi->HasSkill(SkillType::PoisonToAttack)) mi->attack -= ToInt64(value);
      break;
    case DebuffType::Freeze: HardenAgainstFreeze(mi, master); break;
    case DebuffType::FreezeResist: AddFollowUp(mi, master, DebuffType::FreezeResist, kFreezeResistTurns, value); break;
    case DebuffType::Sleep: AddFollowUp(mi, master, DebuffType::SleepImmune, kSleepImmunityTurns, 0); break;
    case DebuffType::InvincibleStun: master.OnMonsterEvent(mi, MonsterEvent::EndInvincibleStun, parentMsg); break;
    case DebuffType::FixHPAboveValue: master.OnMonsterEvent(mi, MonsterEvent::EndFixHPAboveValue, parentMsg); break;
    default: break;
  }
}

std::string MonsterDebuff::GetDebuffType() const {
  // The fixed and ratio forms share one name, so the result gives the kind of debuff and not its
  // exact type.
  if (IsAtkDecrease()) return "AtkDecrease";
  if (IsDefDecrease()) return "DefDecrease";
  if (debuffType == DebuffType::RcvDecreaseRatio) return "RcvDecrease";
  if (debuffType == DebuffType::SleepImmune || debuffType == DebuffType::FreezeResist) return "";
  return EnumName(debuffType);
}

bool MonsterDebuff::IsAtkDecrease() const {
  return debuffType == DebuffType::AtkDecreaseFixed || debuffType == DebuffType::AtkDecreaseRatio;
}

bool MonsterDebuff::IsDefDecrease() const {
  return debuffType == DebuffType::DefDecreaseFixed || debuffType == DebuffType::DefDecreaseRatio;
}

bool MonsterInfo::ActivateDebuff(const Ref<BattleSnapShot>& battleStatus, int turns, double param2,
                                 DebuffType debuffType, const Dict& params) {
  // On every path that returns false, the debuff list, hit points and attack are still unchanged.
  if (CheckDebuffImmune(battleStatus, debuffType)) return false;

  // A decrease added here lowers no stat, yet raises it when it ends. Master data is balanced around that.
  switch (debuffType) {
    // What param2 means depends on the type: the chance for a stun, the strength for poison, the
    // floor for FixHPAboveValue.
    case DebuffType::Stun:
      if (!RollStun(battleStatus, param2)) return false;
      break;
    case DebuffType::Poison:
      if (!TakePoison(param2)) return false;
      break;
    case DebuffType::InvincibleStun: CurrentHP = std::max<int64_t>(1, CurrentHP); break;
    // A floor of 300 lifts a monster with 120 hit points to 300 at once; GetHPByAboveValueSkill
    // holds it there on later hits.
    case DebuffType::FixHPAboveValue: CurrentHP = std::max(ToInt64(param2), CurrentHP); break;
    default: break;
  }

  const auto debuff = New<MonsterDebuff>(debuffType, turns, battleStatus->GetNextID(), param2);
  debuff->Params = params;
  debuff->hideInfo = params.GetOr("HideInfo", false).As<bool>();
  debuffs.Add(debuff);
  return true;
}

bool MonsterInfo::RollStun(const Ref<BattleSnapShot>& battleStatus, double chance) const {
  if (HasSkill(SkillType::StunImmune)) return false;
  // With StunResist 0.25 and a chance of 0.8 the threshold is about 0.6: a roll of 0.5 stuns, one
  // of 0.7 does not. An immune monster returns earlier and draws no random number.
  const bool resisted = (1 - StunResist) * chance < battleStatus->RandomValue();
  return !resisted;
}

bool MonsterInfo::TakePoison(double strength) {
  if (HasSkill(SkillType::PoisonImmune) || HasSkill(SkillType::Inanimate)) return false;
  if (HasSkill(SkillType::PoisonToAttack)) attack += ToInt64(strength);
  return true;
}

int MonsterInfo::HasDebuff(DebuffType debuffType) const {
  // The longest lifeTime of the type is returned, not a plain yes or no: entries with 2 and 5
  // turns give 5. Entries that have run out give 0, the same as having none.
  int turns = 0;
  for (const auto& debuff : debuffs.Items()) {
    if (debuff->debuffType == debuffType) turns = std::max(turns, debuff->lifeTime);
  }
  return turns;
}

Ref<MonsterDebuff> MonsterInfo::FindDebuff(DebuffType debuffType) const {
  // Looks at the type alone, so unlike HasDebuff it can also find an entry with no turns left.
  return debuffs.Find([debuffType](const Ref<MonsterDebuff>& debuff) { return debuff->debuffType == debuffType; });
}

List<Ref<MonsterDebuff>> MonsterInfo::DebuffsOf(DebuffType debuffType) const {
  return debuffs.Where([debuffType](const Ref<MonsterDebuff>& debuff) { return debuff->debuffType == debuffType; });
}

List<Ref<MonsterDebuff>> MonsterInfo::LiveDebuffsOf(DebuffType debuffType) const {
  return DebuffsOf(debuffType).Where([](const Ref<MonsterDebuff>& debuff) { return debuff->lifeTime > 0; });
}

bool MonsterInfo::CheckDebuffImmune(const Ref<BattleSnapShot>& battleStatus, DebuffType debuffType) {
  const auto coversIt = [debuffType](const Ref<MSDebuffImmune>& immunity) { return immunity->CheckImmune(debuffType); };
  return GetAllSkills().Any([&](const Ref<MonsterSkill>& own) {
    // The conditions are asked with no event under way, so an immunity whose condition waits for
    // an event such as Damaged does not protect here.
    return own->GetExtensions<MSDebuffImmune>().Any(coversIt) &&
           own->CheckCndts(battleStatus, this, MonsterEvent::None);
  });
}

// Moves strength from shorter-lived decreases of the same kind into the newer one until it reaches
// debuffVal; the sum stays the same. With debuffVal 100, a newer value of 30 and older ones of 50
// and 40, it takes 50 and then 20, ending at 100, 0 and 20.
void MonsterInfo::ShiftDebuffValue(const Ref<MonsterDebuff>& newer, int64_t debuffVal) {
  if (!newer->IsAtkDecrease() && !newer->IsDefDecrease()) return;

  auto family = debuffs.Where(newer->IsAtkDecrease() ? &MonsterDebuff::IsAtkDecrease : &MonsterDebuff::IsDefDecrease);
  // The sort lets the loop stop at the first entry that lasts as long as the newer one, which
  // includes the newer one itself.
  family.SortBy(&MonsterDebuff::lifeTime);
  for (const auto& older : family) {
    if (older->lifeTime >= newer->lifeTime) break;
    const int64_t moved = std::min(ToInt64(older->value), debuffVal - ToInt64(newer->value));
    newer->value += moved;
    older->value -= moved;
  }
}

void MonsterInfo::EndDebuffs(GameMaster& master, DebuffType debuffType, const Ref<GameMessage>& parent) {
  // DebuffsOf returns a list of its own, so debuffs added by Deactivate do not disturb this loop.
  // The SleepImmune left by an ending Sleep is of another type and survives the removal below.
  for (const auto& debuff : DebuffsOf(debuffType)) debuff->Deactivate(this, master, parent);
  debuffs.RemoveAll([debuffType](const Ref<MonsterDebuff>& debuff) { return debuff->debuffType == debuffType; });
}
