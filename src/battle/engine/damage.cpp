// From an attack value to the damage that a monster takes.

#include "battle/engine/engine_support.h"
#include "battle/rules/artifacts/passive_artifacts.h"

using namespace EngineSupport;

namespace {

// A result of GetRelationBetweenAtb: 1 doubles the damage, 2 halves it, and 0, the same element,
// leaves it as it is.
constexpr int kStrong = 1;
constexpr int kWeak = 2;

// A hit on its way through the monster's own rules.
struct Blow {
  Ref<CardInfoInBattle> card;  // may be none
  CardAttribute element;
  bool crit;
  // Signed: an absorbing rule turns it negative, and it goes to OnDamage that way.
  int64_t damage;
  double leechRatio;
};

// Called once for each skill of the monster, in list order, so each rule works on what the earlier
// ones left. A blow of 100 that is absorbed and then scaled by 2 goes -100, then -200.
void ApplyMonsterRule(const MasterMonsterSkill& rule, const MonsterInfo& monster, Blow& blow) {
  const auto names = [&](auto value) { return rule.Param1 == static_cast<int>(value); };
  const auto scale = [&] { blow.damage = SaturateToInt32(rule.Param2 * blow.damage); };
  switch (rule.getSkillType()) {
    case SkillType::AbsorbSameElement:
      if (blow.element == monster.GetAtb()) blow.damage = -blow.damage;
      break;
    // These two names are the wrong way round, but the data is written to them.
    case SkillType::IgnoreSameElement:
      // Here the element comes from the rule's Param1. The case below uses the monster's own
      // element instead and doesn't read Param1.
      if (names(blow.element)) blow.damage = 0;
      break;
    case SkillType::IgnoreElement:
      if (blow.element == monster.GetAtb()) blow.damage = 0;
      break;
    // Touches only the leech, not the damage. Two such skills leave a quarter.
    case SkillType::Undead: blow.leechRatio *= 0.5; break;
    case SkillType::DamageRatio_JobCategory:
      if (blow.card && names(blow.card->GetJobCategory())) scale();
      break;
    case SkillType::DamageRatio_Job:
      if (blow.card && names(blow.card->GetJob())) scale();
      break;
    case SkillType::IgnoreCriticalDamage:
      // The whole hit is lost, not just the critical bonus.
      if (blow.crit) blow.damage = 0;
      break;
    case SkillType::IgnoreNonEffectiveAtb:
      if (monster.hideAtb && GameMaster::GetRelationBetweenAtb(blow.element, monster.GetAtb()) != kStrong) {
        blow.damage = 0;
      }
      break;
    default: break;
  }
}

// The event goes out first, whatever the monster's skills are. DirtyBlood is tested before
// Inanimate, so a monster with both still hurts the player, while Inanimate alone gives no
// healing.
void Leech(GameMaster& engine, const Ref<MonsterInfo>& monster, int64_t amount, const Ref<GameMessage>& hit) {
  engine.OnMonsterEvent(monster, MonsterEvent::OnLeeched, hit);
  if (monster->HasSkill(SkillType::DirtyBlood)) {
    hit->Add(engine.DamageUserByEvent(amount));
  } else if (!monster->HasSkill(SkillType::Inanimate)) {
    hit->Add(engine.User()->Heal(engine, amount, false));
  }
}

int64_t FixedDamageOf(const Ref<BattleSnapShot>& state, const CardInfoInBattle& card, const MonsterInfo& monster,
                      bool withPrybars) {
  const auto rounded = [](double value) { return ToInt64(RoundHalfAway(value)); };
  const bool frozen = monster.HasDebuff(DebuffType::Freeze) > 0;
  int64_t sum = card.GetFixedDamage(state);
  for (const auto& skill : card.skills) {
    if (skill->CardMagic == "FixedDamageByTargetDef") sum += rounded(skill->GetParam1(state) * monster.defence);
    if (frozen && skill->CardMagic == "FixedDamageTargetFreeze") sum += rounded(skill->Param1);
  }
  if (!withPrybars) return sum;
  for (const auto& prybar : OfKind<Prybar>(state->User->Artifacts)) {
    sum += rounded(prybar->Value * monster.defence * state->currentMultiplier());
  }
  return sum;
}

}  // namespace

int GameMaster::GetRelationBetweenAtb(CardAttribute attack, CardAttribute defence) {
  // FloorMod keeps the result within 0 to 2, where a plain % could be negative: attack 0 against
  // defence 1 is -1, which becomes 2, the weak side.
  return FloorMod(static_cast<int>(attack) - static_cast<int>(defence), 3);
}

int64_t GameMaster::DamageOnAtb(int64_t damage, CardAttribute attack, CardAttribute defence) {
  const int relation = GetRelationBetweenAtb(attack, defence);
  // Integer halving drops the fraction: 5 becomes 2, and 1 becomes 0, which is why DamageDeal
  // raises the result to 1 again.
  return relation == kStrong ? damage * 2 : relation == kWeak ? damage / 2 : damage;
}

// Reads the card without asking whether there is one, so a "SingleAttack" must come with a real
// card.
int64_t GameMaster::GetAtk(const Ref<CardInfoInBattle>& card, double normalAttack, bool& crit) {
  const double chance = card->GetCriticalChance(battleStatus);
  // A card without a chance makes no RandomValue call at all.
  crit = chance > 0 && chance > RandomValue();
  return ToInt64(std::floor(crit ? card->GetCriticalRatio(battleStatus) * normalAttack : normalAttack));
}

Ref<GameMessage> GameMaster::DamageDeal(int cardID, const Ref<MonsterInfo>& mi, int64_t attack, CardAttribute attackAtb,
                                        double leechRatio, const std::string& attackType, bool callAfterDamage,
                                        const std::string& attackParticle, float delayAfterAttackParticle) {
  const DepthGuard guard(*this);
  const auto card = GetBCB(cardID);
  const bool isSingle = attackType == "SingleAttack";
  const bool isSingleOrSplash = isSingle || attackType == "Splash";
  const bool byCard = isSingleOrSplash || attackType == "MassAttack" || attackType == "MonTargetAttack";

  // The cap comes first, so a critical hit can exceed it.
  mi->LimitMaxDamage(attack);
  bool crit = false;
  if (isSingle) attack = GetAtk(card, static_cast<double>(attack), crit);
  // Piercing skips both the armour share and the flat defence. Otherwise the share comes first:
  // 100 against armour 0.5 and defence 30 is 50 - 30 = 20, and a strong element then makes it 40.
  if (!card || !card->IsArmorPierce()) attack = ToInt64((1 - mi->GetArmor()) * attack) - mi->defence;
  attack = std::max<int64_t>(attack, 1);

  const int64_t elemental = std::max<int64_t>(DamageOnAtb(attack, attackAtb, mi->GetAtb()), 1);
  Blow blow{card, attackAtb, crit, elemental, (1 - mi->LeechResist) * leechRatio};
  // The rules run after both floors of 1, so a hit that they set to 0 or below stays there.
  for (int id : mi->skill) ApplyMonsterRule(*MasterTable::Instance().MasterMonsterSkill[id], *mi, blow);
  // Counted from at least 1, so an ignored or absorbed hit can still leech when the ratio is 1 or
  // more. A hit of 200 at a ratio of 0.25 and a heal ratio of 1 leeches 50.
  const int64_t leech =
      ToInt64(std::floor(blow.leechRatio * std::max<int64_t>(blow.damage, 1) * battleStatus->UserHealRaito));

  const auto hit = mi->OnDamage(*this, cardID, blow.damage, attack, static_cast<int>(attackAtb), leech, attackParticle,
                                delayAfterAttackParticle, byCard);
  hit->Set("AttackType", attackType);
  const bool dodged = hit->GetBool(RuleValue::IsDodge);
  if (leech > 0) Leech(*this, mi, leech, hit);  // A dodged hit leeches too: replays count on it.
  if (card && !dodged) {
    const int64_t fixed = FixedDamageOf(battleStatus, *card, *mi, isSingleOrSplash);
    // Fixed damage is a second hit that skips the armour, element and monster rules above. The
    // monster is asked about only now, since the first hit may have left it treated.
    if (fixed > 0 && !mi->treated) {
      hit->Add(mi->OnDamage(*this, cardID, fixed, fixed, FIXED_DAMAGE_TYPE, 0, "", 0, false));
    }
  }

  // Set before AfterDamage and the witnesses get the message. A critical hit that a rule reduced
  // to 0 still counts as one; a dodged hit doesn't.
  hit->Crit = crit && !dodged;
  if (callAfterDamage) mi->AfterDamage(*this, hit, card);
  if (hit->Crit) {
    for (const auto& witness : UntreatedMonsters()) {
      if (!witness->GetAllSkills().Empty()) witness->OnEvent(*this, mi, MonsterEvent::CriticalHitDetected, hit);
    }
  }
  return hit;
}

Ref<GameMessage> GameMaster::OnMonsterPoisonDamaged(int64_t damage, const Ref<MonsterInfo>& mi) {
  const auto user = User();
  // The boosts add up and don't multiply: 0.5 from a buff and 0.25 from an artifact make 1.75, so
  // a tick of 100 deals 175.
  const double boost = 1 + user->SumOfBuffs(BuffType::PoisonBoost) +
                       OfKind<PoisonFlag>(user->Artifacts).Sum(&Artifact::Value) +
                       SumParam2(battleStatus->DungeonInfo->ExtraComponents, ComponentType::PoisonBoost);
  int64_t dealt = ToInt64(boost * damage);
  if (mi->HasSkill(SkillType::AbsorbPoison)) dealt = -dealt;
  const std::string particle = boost > 1 ? "ParticleEffect/CatalystPoisonEff" : "";
  const auto message = mi->OnDamage(*this, EMPTY_ID, dealt, dealt, POISON_DAMAGE_TYPE, 0, particle, 0, false);
  mi->AfterDamage(*this, message, nullptr, true);
  // A fallen player neither absorbs the tick nor hears of it.
  if (!IsUserAlive()) return message;

  const auto absorbers = BuffsOfType(BuffType::AbsorbPoison);
  List<int64_t> heals;
  for (const auto& buff : absorbers) {
    // Each buff heals from the full tick, with no sharing: two of 0.5 on a tick of 100 heal 50
    // each, at a heal ratio of 1.
    heals.Add(ToInt64(buff->value * dealt * battleStatus->UserHealRaito));
    message->Add(user->Heal(*this, heals.Last(), false));
  }
  if (!absorbers.Empty()) {
    // The two lists run in parallel: the amount at an index belongs to the caster at the same
    // index.
    message->Set("AbsorbCasterIDs", absorbers.Select(&UserBuff::ownerCardID))->Set("AbsorbAmount", heals);
  }
  OnUserEvent(message, "OnMonsterPoisonDamaged");
  return message;
}
