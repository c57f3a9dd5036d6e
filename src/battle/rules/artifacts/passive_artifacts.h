#pragma once

#include "battle/model/enums.h"
#include "battle/rules/artifacts/artifact.h"

struct MonsterInfo;

// Artifacts that the engine looks up where they matter.

// `Value` is the chance to block a monster's attack.
struct ReflexArmor : Artifact {};

// Sends a share of the attack back at attackers of one element (Wild: all).
struct ReflectArtifact : Artifact {
  CardAttribute reflectType = CardAttribute::Wild;

  using Artifact::Do;
  Ref<GameMessage> Do(GameMaster& master, const Ref<MonsterInfo>& attacker) const;
};

// `Value` is the chance that a single attack stuns.
struct MonkeySpanner : Artifact {
  int lifeTime = 1;
};

// Single attacks also set off a share of the target's poison.
struct PlagueDoctorMask : Artifact {
  using Artifact::Do;
  void Do(GameMaster& master, const Ref<MonsterInfo>& mi, const Ref<GameMessage>& parent) const;
};

// Attacks of the stone's element heal the player; those of the element that beats it do double damage.
struct FireSoulStoneOld : Artifact {};
struct WaterSoulStoneOld : Artifact {};
struct EarthSoulStoneOld : Artifact {};

// The card in the middle of the field counts as a leader.
struct WavingFlag : Artifact {};

// Raises mass attacks and explosions.
struct PropaneGas : Artifact {};

// Raises poison damage.
struct PoisonFlag : Artifact {};

// Single attacks deal extra damage by the target's defence.
struct Prybar : Artifact {};

// Scales the hit points and attack of every monster that enters.
struct Flashlight : Artifact {};

// The lab offers only basic artifacts.
struct Flask : Artifact {};

// The lab makes `Value` more offers two stages later.
struct Marshmallow : Artifact {};

// A marshmallow whose extra offers are basic artifacts.
struct EmptyFlask : Marshmallow {};

// Keepsakes, with no effect on the battle.
struct GoldCoin : Artifact {};
struct DiamondBox : Artifact {};
struct Megaphone : Artifact {};

// A multiplier for a field of fire cards.
struct FireSoulStone : BaseMultiplierArtifact {
  bool CheckCondition(GameMaster& master, const List<Ref<CardInfoInBattle>>& fieldCards) const override;
};

// A multiplier for a field of water cards.
struct WaterSoulStone : BaseMultiplierArtifact {
  bool CheckCondition(GameMaster& master, const List<Ref<CardInfoInBattle>>& fieldCards) const override;
};

// A multiplier for a field of earth cards.
struct EarthSoulStone : BaseMultiplierArtifact {
  bool CheckCondition(GameMaster& master, const List<Ref<CardInfoInBattle>>& fieldCards) const override;
};

// A multiplier for a field of sword, magic and faith.
struct RPGRuleBook : BaseMultiplierArtifact {
  bool CheckCondition(GameMaster& master, const List<Ref<CardInfoInBattle>>& fieldCards) const override;
};

// A multiplier for a field of cards below tier 2.
struct WhiteBelt : BaseMultiplierArtifact {
  bool CheckCondition(GameMaster& master, const List<Ref<CardInfoInBattle>>& fieldCards) const override;
};

// A multiplier for any field.
struct VioletDustPotion : BaseMultiplierArtifact {};
