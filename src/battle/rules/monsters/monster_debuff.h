#pragma once

#include "battle/model/cc_clonable.h"

struct GameMaster;
struct GameMessage;
struct MonsterInfo;

enum class DebuffType {
  NONE,
  Stun,
  AtkDecreaseFixed,
  AtkDecreaseRatio,
  DefDecreaseFixed,
  DefDecreaseRatio,
  Poison,
  ExtraFixedDamageOnDamage,
  HealUserOnDamage,
  ExDmgHealOnDamage,
  ChangeAtb,
  Untaunt,
  Freeze,
  Sleep,
  SleepImmune,
  FreezeResist,
  RcvDecreaseRatio,
  ForceTaunt,
  ClownMark,
  ExtraDamageOnDamage,
  InvincibleStun,
  FixHPAboveValue,
};

// A lasting effect on one monster.
struct MonsterDebuff : CCClonable {
  using ClonedByCopy = MonsterDebuff;  // every member is a public field

  MonsterDebuff() = default;
  MonsterDebuff(DebuffType type, int turns, int id, double strength);

  DebuffType debuffType = DebuffType::NONE;
  int lifeTime = 1;  // turns left
  int ID = -99;
  double value = 0;  // for the attack and defence decreases, the amount that was taken off the stat
  bool hideInfo = false;
  Dict Params;

  // Undoes or follows up the effect. Taking the debuff off the monster is the caller's job.
  void Deactivate(const Ref<MonsterInfo>& mi, GameMaster& master, const Ref<GameMessage>& parentMsg) const;

  // The name that card skills know this kind by. Fixed and ratio decreases share one; the immunities have none.
  std::string GetDebuffType() const;

  bool IsAtkDecrease() const;
  bool IsDefDecrease() const;
};
