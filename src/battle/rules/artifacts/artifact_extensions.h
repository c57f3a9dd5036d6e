#pragma once

#include "battle/model/enums.h"
#include "battle/rules/artifacts/artifact.h"

struct BattleSnapShot;

// The effects that master data can hang on any artifact. Class and field names are what it writes.

// Blocks one kind of debuff that monsters put on the player.
struct ImmuneDebuff : ArtifactExtension {
  BuffType DebuffType = BuffType::NONE;
};

// Hurts monsters at an event.
struct MonsterDamage : ArtifactExtension {
  double Ratio = 0;
  double Damage = 0;
  std::string DamageBase;  // "MaxHP" adds Ratio of the player's maximum
  std::string Timing;
  std::string HitParticle;
  std::string Target;  // "All" or "Random"
  int DamageType = 0;

  void OnEvent(const Ref<GameMessage>& parent, GameMaster& master, std::string_view event) override;
  double GetDescParam(double comfortRatio) const override;
};

// Heals or hurts the player at an event.
struct ChangeUserHP : ArtifactExtension {
  double LostHPRatio = 0;
  double Ratio = 0;
  double RemainHPRatio = 0;
  double Fixed = 0;
  std::string Timing;

  void OnEvent(const Ref<GameMessage>& parent, GameMaster& master, std::string_view event) override;
  double GetDescParam(double comfortRatio) const override;
};

// Scales the damage that the player takes from one element (Wild: all) while the hit points are within bounds.
struct ElementalShield : ArtifactExtension {
  CardAttribute Element = CardAttribute::Fire;
  double Ratio = 0;
  double UserHPRatioLT = -1;  // -1: no bound
  double UserHPRatioLTE = -1;
  double UserHPRatioGT = -1;
  double UserHPRatioGTE = -1;
  double UserHPRatioE = -1;

  double GetRatio(const Ref<BattleSnapShot>& battleStatus, CardAttribute attribute) const;
  double GetDescParam(double comfortRatio) const override;
};

// Changes one stat of the cards that pass its filters, growing by a step at each occurrence of an event.
struct ChangeCardStat : ArtifactExtension {
  static constexpr int FULL_SWAP_CHANCES = 999;

  CardAttribute Element = CardAttribute::None;
  ::JobCategory JobCategory = ::JobCategory::None;
  ::Job Job = ::Job::None;
  ::StatType StatType = ::StatType::Atk;
  int Tier = -1;
  int CurrentSwapChance = -1;
  double Ratio = 1;
  double Fixed = 0;
  double IncRatio = 0;
  double IncFixed = 0;
  int IncStack = 0;  // one count for the battle and all its clones, so trials advance it too: replays count on it
  std::string Timing;

  double GetStat(double base, const Ref<CardInfoInBattle>& card, const Ref<BattleSnapShot>& battleStatus) const;
  void OnEvent(const Ref<GameMessage>& parent, GameMaster& master, std::string_view event) override;
  double GetDescParam(double comfortRatio) const override;

 private:
  bool Accepts(const Ref<CardInfoInBattle>& card, const Ref<BattleSnapShot>& battleStatus) const;
  double FlatDivisor(double comfortRatio) const;
};
