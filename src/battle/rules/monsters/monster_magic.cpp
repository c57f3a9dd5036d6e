// What the monster word of a card skill does to one monster.

#include "battle/model/battle_model.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/monster_vocabulary.h"
#include "battle/rules/rule_steps.h"
#include "core/util.h"

namespace {

constexpr float kWaitBetweenHits = 0.055f;

// One card skill on its way to one monster.
struct MagicCast {
  // A plain reference, so a cast must not outlive the OnSkill call that builds it on its stack.
  GameMaster& master;
  Ref<Skill> skill;
  Ref<MonsterInfo> target;
  Ref<GameMessage> parent;

  // Computed against the battle as it stands at each call. Damage and BurstPoison therefore copy
  // Param2 into a local before their loops, so that every round works with the same number.
  double Param1() const { return skill->GetParam1(master.battleStatus); }
  double Param2() const { return skill->GetParam2(master.battleStatus); }
  Ref<CardInfoInBattle> Caster() const { return skill->getCaster(master.battleStatus); }

  // The boosts are summed before the 1 is added, so they do not compound: 0.2 and 0.3 give a
  // factor of 1.5. Without a boost the factor leaves the amount as it is.
  double WideAreaFactor() const {
    return 1 + SumParam2(master.battleStatus->DungeonInfo->ExtraComponents, ComponentType::WideAreaDamageBoost);
  }

  // Fires the caster's skills that wait for a kill or for a hit without one. Call it after the
  // damage is dealt, because `killed` is taken from the target's `treated` flag, and after the hit
  // is in the tree, so that the messages of those skills follow it under the same parent.
  void RunKillTiming(bool killed) const {
    master.CardSkillActivate(skill->CasterCardID, killed ? SkillTiming("OnKill") : SkillTiming("NoKillHit"), parent);
  }
};

// ---- Fixed damage ----

void HitFixed(const MagicCast& cast, int64_t amount) {
  const Ref<GameMessage> hit = cast.parent->Add(cast.target->OnFixedDamage(
      cast.master, amount, cast.skill->AttackParticle, cast.skill->DelayAfterAttackParticle));
  // Needs the finished hit message, so it runs after the damage.
  cast.target->AfterDamage(cast.master, hit, cast.skill->getOwner(cast.master.battleStatus));
}

bool DealFixed(const MagicCast& cast, int64_t amount) {
  // A zero amount makes no message and fires no timing; the false travels back through OnSkill to
  // say that the skill did nothing.
  if (amount == 0) return false;
  HitFixed(cast, amount);
  cast.RunKillTiming(cast.target->treated);
  return true;
}

// Param1 is the share and Param2 the most it may deal: 0.1 of 12000 hit points is 1200, which a
// Param2 of 500 cuts to 500. The cap is applied before the conversion to a whole number.
bool DealShareOf(const MagicCast& cast, int64_t hitPoints) {
  const double share = cast.Param1() * hitPoints;
  return DealFixed(cast, ToInt64(std::min(share, cast.Param2())));
}

bool FixedDamage(const MagicCast& cast) { return DealFixed(cast, ToInt64(cast.Param1())); }
// Param1 is made whole before the multiplication: 3 against a defence of 40 deals 120. Against a
// defence of 0 the product is 0, so DealFixed reports that nothing happened.
bool FixedDamageByDef(const MagicCast& cast) { return DealFixed(cast, ToInt64(cast.Param1()) * cast.target->defence); }
bool FixedDamageByMaxHP(const MagicCast& cast) { return DealShareOf(cast, cast.target->health); }
bool FixedDamageByCurrentHP(const MagicCast& cast) { return DealShareOf(cast, cast.target->CurrentHP); }

// A monster that takes gifts gets the whole of it, past its dodges, shields and floors.
bool Gift(const MagicCast& cast) {
  const auto& [master, skill, target, parent] = cast;
  const int64_t amount = ToInt64(cast.Param1());
  if (amount == 0) return false;
  // Other monsters take an ordinary fixed hit. Neither way runs the OnKill or NoKillHit timing,
  // which DealFixed would do.
  if (!target->HasSkill(SkillType::GiftTaker)) {
    HitFixed(cast, amount);
    return true;
  }

  // Subtracted directly instead of through OnFixedDamage, which is why the hit message has to be
  // put together by hand below.
  target->CurrentHP -= amount;
  const Ref<GameMessage> hit = parent->Add(master, MessageType::ForceDamage)->Card(EMPTY_ID)->Target(target->ID);
  hit->Set("Attack", amount)
      ->Set(RuleValue::Damage, amount)
      ->Set(RuleValue::DamageType, FIXED_DAMAGE_TYPE)
      ->Set("Leech", 0);
  hit->Show("MonsterInfo", target)->Set("DamagedByCard", false);
  // The skill is known to be there, since monsters without GiftTaker have returned above.
  hit->Set("DmgMotion", target->GetSkill(SkillType::GiftTaker)->Motion)->Set("ForcePlayDmgMotion", true);
  if (!Util::IsNullOrEmptyOrNone(skill->AttackParticle)) hit->Set("AttackParticle", skill->AttackParticle.str());
  if (skill->DelayAfterAttackParticle > 0) hit->Set("DelayAfterAttackParticle", skill->DelayAfterAttackParticle);
  target->AfterDamage(master, hit);
  return true;
}

// ---- Attacks in the caster's element ----

bool AdaptsElement(const MagicCast& cast) { return cast.Caster()->HasSkill("ChangeAtbSuper"); }

// Gives the caster's own element unless the caster adapts. An adapting one takes the element
// numbered one after the target's, wrapping at 3: a target of 1 gives 2, and a target of 2 gives
// 0.
CardAttribute ChooseElement(const MagicCast& cast) {
  const CardAttribute own = cast.Caster()->GetAtb(cast.master.battleStatus);
  if (!AdaptsElement(cast)) return own;

  const auto winning = static_cast<CardAttribute>((static_cast<int>(cast.target->GetAtb()) + 1) % 3);
  // Announced only when the element really differs. The callers add their hit to the parent after
  // this, so the change comes before the blow in the message order.
  if (winning != own) {
    cast.parent->Add(cast.master, MessageType::ChangeCardAtb)
        ->Card(cast.skill->CasterCardID)
        ->Set(RuleValue::Atb, winning);
  }
  return winning;
}

// Deals the damage and hands back its message, which the caller must still hang in the tree,
// either under the parent or under another hit.
Ref<GameMessage> Strike(const MagicCast& cast, const Ref<MonsterInfo>& victim, int64_t amount, CardAttribute element) {
  return cast.master.DamageDeal(cast.skill->CasterCardID, victim, amount, element, 0, "ForceDamage", true,
                                cast.skill->AttackParticle, cast.skill->DelayAfterAttackParticle);
}

// Closes an attack once, after its last hit. The caller passes `killed` because a splash counts
// the deaths of neighbours too, while only the main target is recorded as attacked.
void FinishAttack(const MagicCast& cast, bool killed) {
  const Ref<CardInfoInBattle> caster = cast.Caster();
  cast.RunKillTiming(killed);
  // For a card that does not attack, this was its attack.
  List<int>& attacked = cast.master.curAttackedMonIDs;
  // The Contains check keeps an ID from being listed twice when several skills of the turn strike
  // the same monster.
  if (caster->noAttack() && !attacked.Contains(cast.target->ID)) attacked.Add(cast.target->ID);
}

// Param1 is the amount of one hit and Param2 the number of hits. With Param1 at 100, a wide-area
// factor of 1.5 and Param2 at 3, it strikes three times for 150. The kill timing runs once for the
// whole series, not once for each hit.
bool Damage(const MagicCast& cast) {
  int64_t amount = ToInt64(cast.Param1());
  if (cast.skill->IsMonTargetWideArea()) amount = ToInt64(cast.WideAreaFactor() * amount);
  // Checked before the element is chosen, so that a skill without damage does not announce a
  // change of element.
  if (amount == 0) return false;

  const CardAttribute element = ChooseElement(cast);
  // Written to the skill itself rather than to the cast, so the entry is still there after this
  // attack.
  if (AdaptsElement(cast)) cast.skill->ExtraParams.Set("ParticleAtb", static_cast<int>(element));
  const Dict& extra = cast.skill->ExtraParams;

  const double hits = cast.Param2();
  // `hits` is a double, so a fraction adds a hit: 2.5 strikes for i = 0, 1 and 2. The series does
  // not stop early when the target falls.
  for (int i = 0; i < hits; ++i) {
    const Ref<GameMessage> hit = cast.parent->Add(Strike(cast, cast.target, amount, element));
    if (extra.Contains("HitParticle")) hit->Set("HitParticle", extra["HitParticle"].ToString());
    // The last hit gets no wait, so nothing is held up after the series ends.
    if (i < hits - 1) hit->Set("WaitTime", kWaitBetweenHits);
  }
  FinishAttack(cast, cast.target->treated);
  return true;
}

// Param1 strikes the target and Param2 its left and right neighbours. The wide-area factor raises
// the splash alone: with Param1 at 300, Param2 at 100 and a factor of 1.5, the target is struck
// for 300 and each neighbour for 150.
bool SplashDamage(const MagicCast& cast) {
  const int64_t amount = ToInt64(cast.Param1());
  if (amount == 0) return false;

  const CardAttribute element = ChooseElement(cast);
  const Ref<GameMessage> hit = Strike(cast, cast.target, amount, element);
  List<Ref<MonsterInfo>> victims = {cast.target};
  const int64_t splash = ToInt64(cast.WideAreaFactor() * cast.Param2());
  // A splash that comes to less than 1 leaves the neighbours untouched, and they then do not count
  // for the kill timing.
  if (splash >= 1) {
    const Neighbours sides = NeighboursOf(cast.master, cast.target);
    for (const Ref<MonsterInfo>& neighbour : {sides.left, sides.right}) {
      // A side with no monster on it comes back empty.
      if (!neighbour) continue;
      // Nested under the main hit instead of the parent, which ties the splash to the blow that
      // caused it.
      hit->Add(Strike(cast, neighbour, splash, element));
      victims.Add(neighbour);
    }
  }
  cast.parent->Add(hit);
  // One fallen victim is enough for OnKill, even if the main target survives.
  FinishAttack(cast, victims.Any(&MonsterInfo::treated));
  return true;
}

// Param1 is the base, and each distinct kind of debuff adds Param2 times that base. A base of 100,
// a Param2 of 2 and three kinds give 100 * (3 * 2 + 1) = 700; a target without debuffs takes the
// plain 100.
bool DamageByDebuffKinds(const MagicCast& cast) {
  const int64_t base = ToInt64(cast.Param1());
  const int64_t perKind = ToInt32(cast.Param2());
  if (base == 0) return false;

  const List<std::string> names = cast.target->debuffs.Select(&MonsterDebuff::GetDebuffType);
  // Two debuffs with the same type name count as one kind, and those with an empty or none name
  // are not counted.
  const int kinds = names.Distinct().Count(std::not_fn(Util::IsNullOrEmptyOrNone));
  const CardAttribute element = ChooseElement(cast);
  cast.parent->Add(Strike(cast, cast.target, base * (kinds * perKind + 1), element))->Set("WaitTime", 0.0f);
  FinishAttack(cast, cast.target->treated);
  return true;
}

// ---- Poison and seals ----

enum class Dose { OneTurn, AllTurns };
enum class Afterwards { Stays, Spent };

// Deals the target's poisons as one blow, scaled by Param2. With a factor of 2 and poisons of 100
// for 3 turns and 50 for 2 turns, OneTurn deals 200 + 100 = 300 and AllTurns deals 600 + 200 =
// 800. Without a live poison it returns false.
template <Dose dose, Afterwards afterwards>
bool BurstPoison(const MagicCast& cast) {
  const List<Ref<MonsterDebuff>> poisons = cast.target->LiveDebuffsOf(DebuffType::Poison);
  if (poisons.Empty()) return false;

  const double factor = cast.Param2();
  double total = 0;
  for (const auto& poison : poisons) {
    total += poison->value * factor * (dose == Dose::AllTurns ? poison->lifeTime : 1);
    // Must follow the sum, which for AllTurns multiplies by this lifetime. The spent poison is
    // only marked here and stays in the target's list.
    if (afterwards == Afterwards::Spent) poison->lifeTime = 0;
  }
  cast.parent->Add(cast.master.OnMonsterPoisonDamaged(ToInt64(total), cast.target));
  return true;
}

bool CurePoison(const MagicCast& cast) {
  const auto& [master, skill, target, parent] = cast;
  const List<Ref<MonsterDebuff>> poisons = target->LiveDebuffsOf(DebuffType::Poison);
  // Having nothing to cure still counts as acting, unlike in BurstPoison, but OnCurePoison does
  // not run.
  if (poisons.Empty()) return true;

  for (const auto& poison : poisons) {
    // The lifetime of 0 is what the removal below looks for.
    poison->lifeTime = 0;
    poison->Deactivate(target, master, parent);
  }
  // Takes out every debuff whose lifetime has run out, not just the poisons. It comes before
  // MakeDebuffsMessage so that the message is made from the shortened list.
  target->debuffs.RemoveAll([](const Ref<MonsterDebuff>& debuff) { return debuff->lifeTime <= 0; });
  parent->Add(MakeDebuffsMessage(master, target));
  if (!skill->ExtraParticle.empty()) {
    parent->Add(master, MessageType::AddParticle)->Target(target->ID)->Set("Particle", skill->ExtraParticle.str());
  }
  master.CardSkillActivate(skill->CasterCardID, "OnCurePoison", parent);
  return true;
}

bool Seal(const MagicCast& cast) {
  // A target word can name a monster twice, and by the second time it is sealed.
  if (cast.target->HpBelowZero() || !cast.master.CurrentStage()->Monsters.Contains(cast.target)) return false;
  cast.parent->Add(cast.master.SealMonster(cast.skill, cast.target));
  return true;
}

// Links each word to its function, whose result OnSkill returns unchanged. MonsterMagicWords lists
// the same keys, so a word added here is also known to the tools. PoisonBurstCure and
// PoisonBurstAndInit are two names for one behaviour.
const Map<std::string, bool (*)(const MagicCast&)>& MagicWords() {
  static const Map<std::string, bool (*)(const MagicCast&)> words = {
      {"FixedDamage", FixedDamage},
      {"FixedDamageByDef", FixedDamageByDef},
      {"FixedDamageByMaxHP", FixedDamageByMaxHP},
      {"FixedDamageByCurrentHP", FixedDamageByCurrentHP},
      {"Extra1Gift", Gift},
      {"Damage", Damage},
      {"SplashDamage", SplashDamage},
      {"DamageIncreaseByDebuffTypeCnt", DamageByDebuffKinds},
      {"PoisonBurst", BurstPoison<Dose::OneTurn, Afterwards::Stays>},
      {"PoisonBurstCure", BurstPoison<Dose::OneTurn, Afterwards::Spent>},
      {"PoisonBurstAndInit", BurstPoison<Dose::OneTurn, Afterwards::Spent>},
      {"TotalPoisonBurst", BurstPoison<Dose::AllTurns, Afterwards::Stays>},
      {"TotalPoisonBurstAndInit", BurstPoison<Dose::AllTurns, Afterwards::Spent>},
      {"CurePoison", CurePoison},
      {"SealMonster", Seal},
  };
  return words;
}

// ---- Debuffs ----

// A resisted debuff still counts as the skill having acted; a pointless one does not.
enum class Landing { Lands, Resisted, Pointless };

// Takes `taken` off a stat and records it on the debuff. `wanted` is what the skill would have taken from a full stat.
template <class Stat>
Landing Decrease(const MagicCast& cast, const Ref<MonsterDebuff>& debuff, Stat& stat, Stat wanted, Stat taken) {
  // Changes the monster's own field at once. With 30 attack and 50 wanted, attack drops to 0 and
  // the debuff records 30, the amount really lost, while ShiftDebuffValue is given the 50.
  stat -= taken;
  debuff->value = taken;
  cast.target->ShiftDebuffValue(debuff, wanted);
  return Landing::Lands;
}

// An immune or already frozen monster resists outright. Otherwise a FreezeResist debuff shortens
// the freeze by its value: 3 turns against 2 leave 1, while 3 against 3 leave none and count as
// resisted.
Landing Freeze(const MagicCast& cast, MonsterDebuff& debuff) {
  const MonsterInfo& mi = *cast.target;
  if (mi.HasSkill(SkillType::FreezeImmune) || mi.HasDebuff(DebuffType::Freeze) > 0) return Landing::Resisted;
  if (mi.HasDebuff(DebuffType::FreezeResist) > 0) {
    debuff.lifeTime -= ToInt32(mi.FindDebuff(DebuffType::FreezeResist)->value);
    if (debuff.lifeTime < 1) return Landing::Resisted;
  }
  debuff.value = cast.Param2();
  return Landing::Lands;
}

// Gives the debuff its strength and does what its kind does on arrival.
Landing Land(const MagicCast& cast, const Ref<MonsterDebuff>& debuff, const Ref<GameMessage>& message) {
  MonsterInfo& mi = *cast.target;
  switch (debuff->debuffType) {
    case DebuffType::Stun:
      return mi.RollStun(cast.master.battleStatus, cast.Param2()) ? Landing::Lands : Landing::Resisted;
    case DebuffType::AtkDecreaseFixed: {
      const int64_t wanted = ToInt64(cast.Param2());
      return Decrease(cast, debuff, mi.attack, wanted, std::min(mi.attack, wanted));
    }
    case DebuffType::AtkDecreaseRatio: {
      // A share of the attack as it is now, after earlier debuffs: two of 0.5 on 1000 take 500 and
      // then 250. Rounding down keeps it whole, so 0.25 of 150 takes 37.
      const int64_t share = ToInt64(std::floor(cast.Param2() * mi.attack));
      return Decrease(cast, debuff, mi.attack, share, share);
    }
    case DebuffType::DefDecreaseFixed: {
      const int wanted = ToInt32(cast.Param2());
      return Decrease(cast, debuff, mi.defence, wanted, std::min(mi.defence, wanted));
    }
    case DebuffType::DefDecreaseRatio: {
      const int share = FloorToInt(cast.Param2() * mi.defence);
      return Decrease(cast, debuff, mi.defence, share, share);
    }
    case DebuffType::Poison:
      // The value is set first because TakePoison is asked about it. If the poison is refused, the
      // debuff is dropped with its value.
      debuff->value = std::floor(cast.Param2());
      return mi.TakePoison(debuff->value) ? Landing::Lands : Landing::Resisted;
    case DebuffType::ExtraFixedDamageOnDamage:
    case DebuffType::HealUserOnDamage:
    case DebuffType::ExDmgHealOnDamage:
    case DebuffType::ClownMark:
    case DebuffType::ExtraDamageOnDamage: debuff->value = std::floor(cast.Param2()); return Landing::Lands;
    case DebuffType::Untaunt: return mi.IsTaunt() ? Landing::Lands : Landing::Pointless;
    case DebuffType::Freeze: return Freeze(cast, *debuff);
    case DebuffType::Sleep: {
      const bool staysAwake = mi.HasSkill(SkillType::SleepImmune) || mi.HasDebuff(DebuffType::SleepImmune) > 0;
      // A sleeping monster resists, so a second sleep does not extend the first.
      return staysAwake || mi.HasDebuff(DebuffType::Sleep) > 0 ? Landing::Resisted : Landing::Lands;
    }
    case DebuffType::ForceTaunt:
      // The two contradict each other, so an Untaunt is ended before the taunt takes hold.
      if (mi.HasDebuff(DebuffType::Untaunt) > 0) mi.EndDebuffs(cast.master, DebuffType::Untaunt, cast.parent);
      message->Set("ForceTaunt", true);
      return Landing::Lands;
    // Kinds without a case of their own land unconditionally, with Param2 kept unrounded.
    default: debuff->value = cast.Param2(); return Landing::Lands;
  }
}

// Param1 is the lifetime and Param2 the strength, which Land interprets for each kind. Immune and
// resisting targets return true, a pointless debuff false; in none of these cases is the message
// added to the parent or the debuff to the monster.
bool PutDebuff(const MagicCast& cast, DebuffType type, const Ref<GameMessage>& message) {
  const auto& [master, skill, target, parent] = cast;
  // Takes an id even when the debuff does not land: replays count on it.
  const int id = master.battleStatus->GetNextID();
  const auto debuff = New<MonsterDebuff>(type, ToInt32(cast.Param1()), id, 0);
  if (target->CheckDebuffImmune(master.battleStatus, type)) return true;
  for (const auto& [key, json] : skill->ExtraParams) debuff->Params.Set(key, Util::JsonDataToObj(json));

  message->Type = MessageType::MonsterDebuffed;
  const Landing landing = Land(cast, debuff, message);
  if (landing != Landing::Lands) return landing == Landing::Resisted;
  // Has to precede the DecAtk and DecDef sums below, which are meant to include it: an older
  // attack debuff of 30 and a new one of 20 report 50.
  target->debuffs.Add(debuff);

  message->Set(RuleValue::MonID, target->ID)->Set("Debuff", debuff)->Show("MonsterInfo", target);
  if (skill->ActivateTiming != "OnHit") message->Set("UpdateNow", true);
  if (!Util::IsNullOrEmptyOrNone(skill->AttackParticle)) message->Set("AttackParticle", skill->AttackParticle.str());
  if (skill->DelayAfterAttackParticle > 0) message->Set("DelayAfterAttackParticle", skill->DelayAfterAttackParticle);
  message->Set("DecAtk", ToInt32(target->debuffs.Where(&MonsterDebuff::IsAtkDecrease).Sum(&MonsterDebuff::value)));
  message->Set("DecDef", ToInt32(target->debuffs.Where(&MonsterDebuff::IsDefDecrease).Sum(&MonsterDebuff::value)));
  parent->Add(message);
  return true;
}

}  // namespace

// Tells whether the skill acted on this monster. Words in the MagicWords table win over debuff
// types of the same name, and a word found in neither place returns false.
bool MonsterInfo::OnSkill(const Ref<Skill>& cardSkill, GameMaster& master, const Ref<GameMessage>& parent) {
  if (!parent || treated) return false;
  const MagicCast cast{master, cardSkill, this, parent};
  if (const auto* effect = MagicWords().Find(cardSkill->MonMagic)) return (*effect)(cast);

  // Made before the word is known, so that every debuff attempt takes a message id, landed or not.
  const Ref<GameMessage> message = master.NewMessage();
  // Matches the word against the names of the enum, so a new DebuffType is accepted without an
  // entry here and falls to the default case of Land.
  for (const auto& [name, type] : TypeOf<DebuffType>().Enum().entries) {
    if (name == cardSkill->MonMagic) return PutDebuff(cast, static_cast<DebuffType>(type), message);
  }
  return false;
}

List<std::string> MonsterVocabulary::MonsterMagicWords() { return MagicWords().Keys(); }
