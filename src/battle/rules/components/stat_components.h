#pragma once

#include "battle/rules/components/extra_component.h"

// Components whose Param2 the engine adds to a stat or a ratio while they are in the dungeon's list.

// Raises card stats, optionally only for some tiers.
struct ECIncreaseStat : ExtraComponent {
  std::string IncreaseStat;  // names "Atk", "Rcv" or both
  IncreaseStatType IncreaseType = IncreaseStatType::Ratio;

  virtual double GetParam() const;
  double GetIncreaseValue(const Ref<CardInfoInBattle>& card, std::string_view stat, double base) const;
  bool CheckCondition(const Ref<CardInfoInBattle>& card) const;

 protected:
  void ReadParams() override;
};

// A raise that grows by one step at each occurrence of an event.
struct ECOnEventIncreaseStat : ECIncreaseStat {
  std::string EventTiming;
  int OnEventCount = 0;
  std::string ToastKey;

  void OnEvent(GameMaster& master, const Ref<GameMessage>& parent, std::string_view event) override;
  double GetParam() const override;

 protected:
  void ReadParams() override;
};

// Raises, once and for good, each card that is made during the battle.
struct ECIncreaseStatCreateInBattle : ExtraComponent {
  std::string IncreaseStat;
  IncreaseStatType IncreaseType = IncreaseStatType::Ratio;
  bool ApplyOneTime = false;

  void ApplyIncreaseStat(const Ref<CardInfoInBattle>& card) const;
  double GetIncreaseStat(double base) const;

 protected:
  void ReadParams() override;
};

// Raises mass attacks and explosions. It carries the type WideAreaDamageBoost too.
struct ECExplosionBoost : ExtraComponent {};

// Raises splash and wide-area damage.
struct ECWideAreaDamageBoost : ExtraComponent {};

// Raises poison damage to monsters.
struct ECPoisonBoost : ExtraComponent {};

// Makes new shields larger.
struct ECIncreaseShieldAmount : ExtraComponent {};

// Makes new shields last longer.
struct ECIncreaseShieldLifetime : ExtraComponent {};

// Makes tricks cost more swap chances.
struct ECIncreaseUseageSwapChance : ExtraComponent {};
