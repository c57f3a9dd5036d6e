#include "battle/view/widgets/card_animator.h"

#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/widget_support.h"
#include "ui/framework/counters/num_effect.h"

namespace {

constexpr const char* kHitSizeByRelation[] = {"Mid", "Big", "Small"};

List<Ref<Skill>> OnHitSkills(const CardViewer& card) {
  return card.cib()->skills->Where([](const Ref<Skill>& skill) { return skill->ActivateTiming == "OnHit"; });
}

}  // namespace

void CardAnimator::OnFirstFrame() {
  cv = Get<CardViewer>();
  progress = 0;
}

void CardAnimator::OnFixedStep() {
  if (animating) GetNode()->SetWorldPosition(origin + (hitTargetPos - origin) * progress);
}

void CardAnimator::OnDisable() {
  if (const auto clips = Get<ClipPlayer>()) clips->SetEnabled(false);
  if (animating) GetNode()->SetWorldPosition(origin);
}

void CardAnimator::EndAttack() {
  if (std::exchange(animating, false)) GetNode()->SetWorldPosition(origin);
}

Ref<AudioClip> CardAnimator::GetSwishSound() const {
  return soundCardSwish.Empty() ? nullptr : soundCardSwish[Util::RandomInt() % soundCardSwish.Count()];
}

void CardAnimator::PlaySound() { SoundManager::Instance()->PlaySfx(GetSwishSound()); }

void CardAnimator::BeforeOnHit() {
  for (const Ref<Skill> skill : OnHitSkills(*cv)) {
    if (!Util::IsNullOrEmptyOrNone(skill->ExtraParticle)) gv->AddEffect(skill->ExtraParticle, GetNode());
  }
}

void CardAnimator::AddEffectOnMonster(const std::string& path, float scale) {
  gv->AddEffect(path, targetMonster->GetNode(), scale, gv->MonsterRow());
}

void CardAnimator::OnHit(float intencity) {
  if (!isDodge) targetMonster->StartRoutine(targetMonster->OnDamaged(damage, damageAtb, "damage", false, false));
  targetMonster->UpdateDebuffEff();
  targetMonster->UpdateTaunt(true, 0.2f);
  if (crit) gv->AddStringEffect("Critical", targetMonster->GetNode());
  if (splash) AddEffectOnMonster(splashEff, 0.9f);
  gv->ShakeCamera(intencity);

  const int relation = GameMaster::GetRelationBetweenAtb(cv->currentAtb, targetMonster->Monster()->GetAtb());
  AddEffectOnMonster(Format("ParticleEffect/{0}Hit{1}", EnumName(cv->currentAtb), kHitSizeByRelation[relation]));
  for (const Ref<Skill> skill : OnHitSkills(*cv)) AddEffectOnMonster(skill->AttackParticle);
  ShowNumbers(relation);
  if (crit) SlowDown();
  VanishIfSpent();
}

void CardAnimator::ShowNumbers(int relation) {
  const Handle<Node> monster = targetMonster->GetNode();
  if (isDodge) {
    gv->AddStringEffect("Miss", monster);
  } else if (const auto number = gv->AddNumEffectObj(monster, attack, relation, false, int(cv->currentAtb))) {
    number->GetNode()->SetName("NumEffect(MonsterDamage)");
    // On the number itself: a card that is spent by its blow takes its own routines along.
    if (damage != attack) number->StartRoutine(NumEffectStatic::AnimateNum(number, attack, damage));
  }
  if (leech <= 0) return;
  gv->AddNumEffect(cv->frontSide, leech, 0, true, BattleBoard::kHealNumber);
  gv->ShowRecovery(leech);
}

void CardAnimator::SlowDown() {
  gv->AddEffect("ParticleEffect/CriticalHitEff", targetMonster->GetNode());
  // A blow in the moment of the card's last one lengthens that moment, and ends on the speed that it found.
  if (!std::exchange(slowed, true)) scaleFound = FrameClock::Scale();
  FrameClock::SetScale(GameSettings::GameSpeed * 0.4f);
  scaleSlowed = FrameClock::Scale();
  CancelCalls("TimeScaleRollback");
  After(0.12f / GameSettings::GameSpeed, &CardAnimator::TimeScaleRollback).Named("TimeScaleRollback");
}

// Gives the clock back the speed that the slow-down found, unless another set it meanwhile: the speed switch that goes
// with the battle screen, say, or a screen over the battle.
void CardAnimator::TimeScaleRollback() {
  if (std::exchange(slowed, false) && FrameClock::Scale() == scaleSlowed) FrameClock::SetScale(scaleFound);
}

// The delayed call goes with the card: a card that goes in the moment, destroyed on the board or torn down with the
// battle, ends its slow-down itself.
void CardAnimator::OnDestroy() { TimeScaleRollback(); }

void CardAnimator::VanishIfSpent() {
  const List<Ref<Skill>> spending = cv->cib()->skills->Where([](const Ref<Skill>& skill) {
    return skill->CardMagic == "DestroyCard" && skill->CardTarget == "Me" && skill->ActivateTiming == "WithHit";
  });
  if (spending.Empty()) return;
  for (const Ref<Skill> skill : spending) AddEffectOnMonster(skill->Particle);
  SetActive(false);
  progress = 0;
}
