// The three forms of a card's hit: single with splash, mass, and aimed by a skill.

#include "battle/engine/engine_support.h"
#include "battle/rules/artifacts/passive_artifacts.h"

using namespace EngineSupport;

namespace {

// Only the first weakening counts.
double WeakenFactor(const GameMaster& engine) {
  // A weakening of 0.3 leaves a factor of 0.7; without one the factor is 1.
  const auto weaken = engine.BuffsOfType(BuffType::Weaken).GetOr(0);
  return weaken ? 1 - weaken->value : 1;
}

double WideAreaFactor(const BattleSnapShot& state) {
  // Boosts are added before they act as a factor: 0.25 and 0.15 give 1.4, and no boost gives 1.
  return 1 + SumParam2(state.DungeonInfo->ExtraComponents, ComponentType::WideAreaDamageBoost);
}

CardAttribute AttackElement(const GameMaster& engine, const CardInfoInBattle& card, const Ref<MonsterInfo>& target) {
  if (!target || !card.HasSkill("ChangeAtbSuper")) return card.GetAtb(engine.battleStatus);
  // The element follows the monster's in a cycle of three, so value 2 wraps round to 0. Without a
  // target or the skill, the card keeps its own element.
  return static_cast<CardAttribute>((static_cast<int>(target->GetAtb()) + 1) % 3);
}

// Every spanner tries, also after one has succeeded.
bool TryStun(GameMaster& engine, const Ref<MonsterInfo>& monster) {
  bool stunned = false;
  for (const auto& spanner : OfKind<MonkeySpanner>(engine.User()->Artifacts)) {
    stunned |= monster->ActivateDebuff(engine.battleStatus, spanner->lifeTime, spanner->Value, DebuffType::Stun);
  }
  return stunned;
}

// The stun is tried before the hit message exists, so its outcome arrives as a flag and is shown
// here. The masks act whether or not the stun took hold.
void ApplyOnHitArtifacts(GameMaster& engine, const Ref<MonsterInfo>& monster, bool stunned,
                         const Ref<GameMessage>& hit) {
  if (stunned) hit->ShowAll("MonsterDebuffs", monster->debuffs);
  for (const auto& mask : OfKind<PlagueDoctorMask>(engine.User()->Artifacts)) mask->Do(engine, monster, hit);
}

bool SplashesAll(const CardInfoInBattle& card) {
  return card.HasSkill("SplashAll") || card.HasSkill("SplashAllUntilAtk");
}

bool SplashesSides(const CardInfoInBattle& card) { return card.HasSkill("Splash") || card.HasSkill("SplashUntilAtk"); }

// Empty targets mean that the hit reaches its target alone. The ratio is a share of the weakened
// attack and stays 0 if no skill supplies one.
struct SplashPlan {
  List<Ref<MonsterInfo>> targets;
  double ratio = 0;
};

// A splash that lasts until the attack replaces the card's standing one, even a stronger one.
SplashPlan PlanSplash(const GameMaster& engine, const CardInfoInBattle& card, const Ref<MonsterInfo>& target,
                      const Ref<GameMessage>& hit) {
  const auto state = engine.battleStatus;
  SplashPlan plan;
  // Overwrites the ratio only if the card has that magic, so the later call wins: SplashAll at 0.5
  // followed by SplashAllUntilAtk at 0.3 ends at 0.3.
  const auto takeHighest = [&](std::string_view magic) {
    const List<double> ratios = card.GetSkillParam1(state, magic);
    if (!ratios.Empty()) plan.ratio = std::ranges::max(ratios.Items());
  };
  // Splashing all takes precedence, so a card with both kinds ignores its side splash.
  if (SplashesAll(card)) {
    plan.targets = engine.UntreatedMonsters();
    // The target takes the direct hit and must not be splashed as well.
    plan.targets.Remove(target);
    takeHighest("SplashAll");
    takeHighest("SplashAllUntilAtk");
  } else if (SplashesSides(card)) {
    plan.targets = GameMaster::BothSideOfTargetMon(state->firstTargetID, target->ID, state);
    Ref<Skill> strongest;  // of equals, the later
    for (const auto& skill : card.skills) {
      if (skill->CardMagic != "Splash") continue;
      const double ratio = skill->GetParam1(state);
      // The null test lets the first splash in whatever its ratio; after that a weaker one is
      // passed over.
      if (strongest && plan.ratio > ratio) continue;
      strongest = skill;
      plan.ratio = ratio;
    }
    // The effect comes from the strongest standing splash, even if SplashUntilAtk replaces its
    // ratio just below.
    if (const auto effect = strongest ? strongest->FindExtraParam(state, "OverrideSplashEff") : std::nullopt) {
      hit->Set("OverrideSplashEff", "ParticleEffect/" + effect->ToString());
    }
    takeHighest("SplashUntilAtk");
  }
  return plan;
}

// The monsters react only when all of them have been hit. True when one of them is out of play.
bool LetMonstersReact(GameMaster& engine, std::span<const Ref<MonsterInfo>> monsters, const Ref<CardInfoInBattle>& card,
                      const Ref<GameMessage>& hit) {
  for (const auto& monster : monsters) monster->AfterDamage(engine, hit, card);
  // The ids are recorded in a second loop, so a monster's reaction does not yet find this hit's
  // ids added by this function. The final check comes last and so also counts monsters put out of
  // play by another's reaction.
  for (const auto& monster : monsters) AddToSet(engine.curAttackedMonIDs, monster->ID);
  return std::ranges::any_of(monsters, [](const Ref<MonsterInfo>& monster) { return monster->treated; });
}

// The skill works only while the monster is neither stunned, asleep nor frozen.
bool BlocksMassAttacks(const Ref<MonsterInfo>& monster) {
  return monster->HasSkill(SkillType::ExplosionBlock) && monster->HasDebuff(DebuffType::Stun) <= 0 &&
         monster->HasDebuff(DebuffType::Sleep) <= 0 && monster->HasDebuff(DebuffType::Freeze) <= 0;
}

double MassBoost(const BattleSnapShot& state) {
  const double fromRules = state.DungeonInfo->ExtraComponents.Sum([](const auto& component) {
    const ComponentType type = component->GetCompoType();
    return type == ComponentType::ExplosionBoost || type == ComponentType::WideAreaDamageBoost ? component->Param2 : 0;
  });
  // Artifact values and rule boosts form one sum, which the caller adds to 1: 0.2 from an artifact
  // and 0.3 from a rule give half as much damage again.
  return OfKind<PropaneGas>(state.User->Artifacts).Sum(&Artifact::Value) + fromRules;
}

}  // namespace

// Deals the direct hit, then the skills it triggers, then the splash, and lets the monsters react
// only after that. On return, kill is true if any monster reached is out of play, a splashed one
// included.
Ref<GameMessage> GameMaster::SingleAttack(const Ref<MonsterInfo>& mi, int cardID, bool& kill, bool useMultiplier) {
  const auto state = battleStatus;
  const auto card = GetBCB(cardID);
  const double multiplier = useMultiplier ? state->currentMultiplier() : 1;
  const double attack = card->GetAtk(state) * multiplier;
  const double recovery = card->GetRcv(state) * multiplier;
  const double weakened = attack * WeakenFactor(*this);
  const CardAttribute element = AttackElement(*this, *card, mi);

  const bool stunned = TryStun(*this, mi);
  const auto hit = DamageDeal(cardID, mi, ToInt64(weakened), element, card->GetLeech(state), "SingleAttack", false);
  hit->Type = MessageType::SingleAttack;
  // The message carries the attack before weakening, while the damage above used the weakened one.
  hit->Set("CardAttack", attack)->Set("CardRecover", recovery);
  hit->Set("Splash", SplashesAll(*card) || SplashesSides(*card))
      ->Set(RuleValue::Atb, element)
      ->Set("Skills", card->skills);
  ApplyOnHitArtifacts(*this, mi, stunned, hit);

  // The plan is fixed before the skills below run, so their changes to the stage or the card's
  // splash skills do not alter its targets or ratio.
  const SplashPlan splash = PlanSplash(*this, *card, mi, hit);
  double splashAttack = weakened * splash.ratio * WideAreaFactor(*state);
  // The splash shares the direct hit's critical result. A weakened attack of 800 with splash ratio
  // 0.5 and wide-area factor 1.2 gives 480, and a critical ratio of 2 makes it 960.
  if (hit->Crit) splashAttack *= card->GetCriticalRatio(state);
  CardSkillActivate(cardID, hit->Crit ? SkillTiming("OnCriticalHit") : SkillTiming("OnNoCriticalHit"), hit);
  CardSkillActivate(cardID, "WithHit", hit);

  for (const auto& bystander : splash.targets) {
    const bool alsoStunned = TryStun(*this, bystander);
    // Read anew for each bystander, so a change brought by the skills or an earlier splash counts.
    const double leech = card->GetLeech(state);
    const auto damage = hit->Add(DamageDeal(cardID, bystander, ToInt64(splashAttack), element, leech, "Splash", false));
    ApplyOnHitArtifacts(*this, bystander, alsoStunned, damage);
  }
  // Most hits reach the target alone, which is held where it lies: the reactions may change the list it came from.
  const Ref<MonsterInfo> target = mi;
  if (splash.targets.Empty()) {
    kill = LetMonstersReact(*this, std::span(&target, 1), card, hit);
  } else {
    List<Ref<MonsterInfo>> reached;
    reached.Reserve(1 + splash.targets.Count());
    // The target goes first and so reacts before the bystanders.
    reached.Add(target);
    reached.AddRange(splash.targets);
    kill = LetMonstersReact(*this, reached.Items(), card, hit);
  }
  // Contact is raised for the target alone, once all reactions are over.
  OnMonsterEvent(mi, MonsterEvent::Contact, hit);
  return hit;
}

// Hits every untreated monster; the given one only decides the element, through AttackElement.
Ref<GameMessage> GameMaster::MassAttack(const Ref<MonsterInfo>& mi, int cardID, bool& kill, bool useMultiplier) {
  kill = false;
  const auto targets = UntreatedMonsters();
  // One blocker stops the whole attack before any damage, and only the first one found has its
  // skill handled. The caller then gets kill as false.
  if (const auto blocker = targets.Find(BlocksMassAttacks)) {
    const auto block = NewMessage(MessageType::MassAttackBlocked)->Card(cardID);
    HandleMonsterSkill(blocker, MonsterEvent::OnUserMassAttack, block);
    return block;
  }

  const auto card = GetBCB(cardID);
  const auto causes = card->skills->Where([](const auto& skill) { return skill->CardMagic == "MassAttack"; });
  const auto hit = NewMessage(MessageType::MassAttack)->Card(cardID);
  hit->Set("ActivatorSkill", causes.Select(&Skill::masterSkillID));

  const double base = card->GetAtk(battleStatus);
  // Base 200 with a boost of 0.5 gives 300; a multiplier of 1.2 makes it 360 and a weakening of
  // 0.25 leaves 270. MassBoost already holds the wide-area boost, so WideAreaFactor is not applied
  // too.
  double attack = base + MassBoost(*battleStatus) * base;
  if (useMultiplier) attack *= battleStatus->currentMultiplier();
  attack *= WeakenFactor(*this);
  const CardAttribute element = AttackElement(*this, *card, mi);
  hit->Set(RuleValue::Atb, static_cast<int>(element));

  for (const auto& target : targets) {
    // A monster that ignores explosions still gets a damage message, of 0, and still reacts and
    // counts as attacked.
    const int64_t dealt = target->HasSkill(SkillType::IgnoreExplosion) ? 0 : ToInt64(attack);
    hit->Add(DamageDeal(cardID, target, dealt, element, 0, "MassAttack", false));
  }
  // Unlike a splash, each monster counts as hit as soon as it has reacted.
  for (const auto& target : targets) {
    target->AfterDamage(*this, hit, card);
    AddToSet(curAttackedMonIDs, target->ID);
  }
  kill = targets.Any(&MonsterInfo::treated);
  return hit;
}

// Damage comes from the skill's first parameter, not from the card's attack, and the combo
// multiplier plays no part. The targets may name a monster more than once, and it is then hit that
// often in each round.
Ref<GameMessage> GameMaster::MonTargetAttack(const Ref<MonsterInfo>& mi, const List<Ref<MonsterInfo>>& targets,
                                             int cardID, const Ref<Skill>& skill, int damageCount, bool useDelay) {
  const auto card = GetBCB(cardID);
  const auto message = NewMessage(MessageType::MonTargetAttack)->Card(cardID);
  message->Set("TargetMonsters", targets.Select(&MonsterInfo::ID))->Show("Skill", skill)->Set("UseDealy", useDelay);

  double attack = skill->GetParam1(battleStatus);
  if (skill->IsMonTargetWideArea()) attack *= WideAreaFactor(*battleStatus);
  attack *= WeakenFactor(*this);
  const CardAttribute element = AttackElement(*this, *card, mi);
  message->Set(RuleValue::Atb, static_cast<int>(element));

  for (int round = 0; round < damageCount; ++round) {
    CheckRound(round);
    List<Ref<GameMessage>> damages;
    for (const auto& target : targets) {
      damages.Add(DamageDeal(cardID, target, ToInt64(attack), element, 0, "MonTargetAttack", false));
      // Here the id is recorded before the reactions, unlike in the other two forms.
      AddToSet(curAttackedMonIDs, target->ID);
    }
    // Damage and target are paired by index, so a monster listed twice reacts once to each of its
    // own messages.
    for (int i = 0; i < targets.Count(); ++i) targets[i]->AfterDamage(*this, damages[i], card);
    message->children.AddRange(damages);
  }
  // Fires once after all rounds, not per round or per target.
  CardSkillActivate(cardID, targets.Any(&MonsterInfo::treated) ? SkillTiming("OnKill") : SkillTiming("NoKillHit"),
                    message);
  // A shorter distinct list means that some monster is listed twice.
  if (targets.Distinct().Count() < targets.Count()) message->Set("UseMoveEffTurm", true);
  return message;
}

List<Ref<MonsterInfo>> GameMaster::BothSideOfTargetMon(int firstTargetID, int monsterID,
                                                       const Ref<BattleSnapShot>& state) {
  const auto stage = state->DungeonInfo->GetCurrentStage();
  if (!stage) return {};
  const auto& monsters = stage->Monsters;
  int centre = monsters.FindIndex([monsterID](const auto& monster) { return monster->ID == monsterID; });
  // If the monster is no longer on the stage, the stage's current target serves as the centre.
  if (centre < 0) centre = monsters.IndexOf(stage->GetTargetMonster(firstTargetID));
  if (centre < 0) return {};

  List<Ref<MonsterInfo>> neighbours;
  for (int step : {-1, 1}) {
    // Steps outwards over monsters out of play, left side first. With A, B out of play, the centre
    // C and D, the result is A and D; at the edge of the row only one side is found.
    int index = centre + step;
    while (monsters.HasIndex(index) && monsters[index]->treated) index += step;
    if (monsters.HasIndex(index)) neighbours.Add(monsters[index]);
  }
  return neighbours;
}
