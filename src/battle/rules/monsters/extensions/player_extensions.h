#pragma once

#include "battle/model/enums.h"
#include "battle/rules/monsters/monster_skill.h"

// Monster skill extensions aimed at the player: hit points, buffs and swap chances.

// Damage that goes through the player's element ratio, buffs and shields.
struct MSDamage : MonsterSkillExtension {
  double AtkRatio = 0;
  double HealthRatio = 0;

  void Do(const SkillCast& cast) override;
};

// Damage that passes all of those by.
struct MSFixedDamage : MonsterSkillExtension {
  double AtkRatio = 0;
  double HealthRatio = 0;
  int64_t DamageOverride = 0;

  void Do(const SkillCast& cast) override;
};

// Takes all the player's hit points, immortal or not.
struct MSKillUser : MonsterSkillExtension {
  void Do(const SkillCast& cast) override;
};

// Puts a debuff on the player.
struct MSUserDebuff : MonsterSkillExtension {
  int LifeTime = 0;  // 0 lasts half a turn
  double Value = 0;
  bool AccValue = false;
  std::string IconNameOverride;
  ::BuffType BuffType = ::BuffType::NONE;

  void Do(const SkillCast& cast) override;
  std::string GetName(const std::string& name, const Ref<MonsterInfo>& mi) const override;
  std::string GetDesc(const std::string& desc) const override;
};

// Puts an enemy buff on the player, or strengthens or lengthens the one that is there.
struct MSUserBuff : MonsterSkillExtension {
  std::string Name;
  int LifeTime = 0;
  double Value = 0;
  std::string ExtraParam;
  bool AccValue = false;
  bool IncBuffTurn = false;
  ::BuffType BuffType = ::BuffType::NONE;

  void Do(const SkillCast& cast) override;
};

// Takes buffs away from the player.
struct MSRemoveUserBuff : MonsterSkillExtension {
  std::string RemoveType = "All";  // or "Random"
  int RemoveCnt = 1;

  void Do(const SkillCast& cast) override;
};

// Gives or takes swap chances, one at a time.
struct MSAddSwapChance : MonsterSkillExtension {
  int AddValue = 0;

  void Do(const SkillCast& cast) override;
};
