/*
 * Changes the attack, recovery, attack count and counter of a target card, or heals through it,
 * one function for each kind of change. Attack and recovery share templates that take the stat as
 * a member pointer, so a word picks its function and its stat together in the table at the end.
 * The functions write to the card at once and take their amounts from the skill's P1 and P2.
 * Healing and the counter also leave a trace outside the card, in the parent message or the battle
 * state.
 */
#include "battle/rules/cards/card_magic.h"

namespace {

using Stat = double CardInfoInBattle::*;
constexpr Stat kAttack = &CardInfoInBattle::AtkCurrent;
constexpr Stat kRecovery = &CardInfoInBattle::RcvCurrent;

// Adds a share of the present value and a flat amount. A stat of 200 with P1 = 0.5 and P2 = 30
// becomes 200 + (30 + 100) = 330.
template <Stat stat>
void Increase(const CardMagicStep& step) {
  const double ratio = step.P1();
  const double flat = step.P2();
  const double value = (*step.target).*stat;
  step.target->Set(stat, value + (flat + value * ratio));
}

// The end of each turn adds the amount again from the attached copy, for as long as that lasts.
template <Stat stat>
void IncreaseLastingly(const CardMagicStep& step) {
  // P2 is the whole amount; P1 has no part in it.
  step.target->Set(stat, (*step.target).*stat + step.P2());
}

template <Stat stat>
void Scale(const CardMagicStep& step) {
  step.target->Set(stat, (*step.target).*stat * step.P1());
}

// Moves P1 times one stat into the other. Attack 300 and recovery 50 with P1 = 0.5 end as attack 0
// and recovery 200. The source is cleared last, since the sum still needs it.
template <Stat from, Stat to>
void Convert(const CardMagicStep& step) {
  step.target->Set(to, (*step.target).*to + (*step.target).*from * step.P1());
  step.target->Set(from, 0.0);
}

void AbsorbAttack(const CardMagicStep& step) {
  const Ref<CardInfoInBattle> caster = step.Caster();
  caster->Set(&CardInfoInBattle::AtkCurrent, caster->AtkCurrent + step.target->AtkCurrent * step.P1());
  step.target->Set(&CardInfoInBattle::AtkCurrent, 0.0);
}

// Wraps around past the largest count, as a 32-bit sum does.
void IncreaseAttackCount(const CardMagicStep& step) {
  step.target->Set(&CardInfoInBattle::AtkCntOrigin,
                   WrapToInt32(int64_t{step.target->AtkCntOrigin} + ToInt32(step.P1())));
}

void IncreaseCounter(const CardMagicStep& step) {
  // Overflow in either direction gives the largest value: saved counters rely on it.
  const int64_t sum = int64_t{step.target->Extra1} + ToInt32(step.P1());
  step.target->Set(&CardInfoInBattle::Extra1,
                   std::in_range<int>(sum) ? static_cast<int>(sum) : std::numeric_limits<int>::max());
  // Recorded after the write, so the entry under the card's ID holds the new value.
  step.State()->cardInfoChanges.Set(Format("{0}:Extra1", step.target->ID), step.target->Extra1);
}

void Recover(const CardMagicStep& step) {
  step.parent->Add(step.master.Heal(step.target, step.target->GetRcv(step.State()), false));
}

void RecoverShare(const CardMagicStep& step) {
  step.parent->Add(step.master.Heal(step.target, ToInt32(step.P1() * step.master.User()->maxHP), false));
}

}  // namespace

// Words that differ in how long they last can share a function, which doesn't look at the word.
CardMagicWords StatWords() {
  return {
      {"IncreaseAtk", Always<Increase<kAttack>>},
      {"IncreaseAtkUntilAttackFinish", Always<Increase<kAttack>>},
      {"IncreaseAtkPersist", Always<IncreaseLastingly<kAttack>>},
      {"IncreaseAtkWhileNextAppear", Always<IncreaseLastingly<kAttack>>},
      {"IncreaseAtkUntilUsed", Always<IncreaseLastingly<kAttack>>},
      {"IncreaseRcv", Always<Increase<kRecovery>>},
      {"IncreaseRcvPersist", Always<IncreaseLastingly<kRecovery>>},
      {"IncreaseRcvWhileNextAppear", Always<IncreaseLastingly<kRecovery>>},
      {"IncreaseRcvUntilUsed", Always<IncreaseLastingly<kRecovery>>},
      {"ChangeAtk", Always<Scale<kAttack>>},
      {"ChangeRcv", Always<Scale<kRecovery>>},
      {"AbsorbAtk", Always<AbsorbAttack>},
      {"AtkToRcv", Always<Convert<kAttack, kRecovery>>},
      {"RcvToAtk", Always<Convert<kRecovery, kAttack>>},
      {"IncreaseAtkCntPersist", Always<IncreaseAttackCount>},
      {"IncreaseExtra1", Always<IncreaseCounter>},
      {"Recover", Always<Recover>},
      {"RecoverHP", Always<RecoverShare>},
  };
}
