#pragma once

#include "battle/rules/monsters/monster_skill.h"

// Monster skill extensions that change how a monster looks: its picture, parts, gauge and items.

// Gives the caster, or the first living monster of one kind, another picture.
struct MSTransform : MonsterSkillExtension {
  std::string Img;
  int TargetMID = -1;

  void Do(const SkillCast& cast) override;
};

// Changes the idle animation of the caster, or of every living monster of one kind.
struct MSChangeIdleAnim : MonsterSkillExtension {
  std::string IdleName;
  std::string Particle;
  int TargetMonsterMID = -1;

  void Do(const SkillCast& cast) override;
};

// A marker that the monster's view reads to show, hide or move the action icon.
struct MSSetActiveActionIcon : MonsterSkillExtension {
  bool IsActive = false;
  float ActionRootPosY = 0;

  void Do(const SkillCast&) override {}
};

// Shows or hides the first few of the listed body parts.
struct MSSetActiveAniParts : MonsterSkillExtension {
  List<std::string> PartsList;
  bool Active = false;
  std::string LimitIndexType;  // "RegenCount", "PartsCount" or "ActivatedSkill"

  void Do(const SkillCast& cast) override;
  // How many of the parts to switch.
  int GetLimitIndex(const Ref<MonsterInfo>& mi) const;
};

// Shows or hides the caster's extra gauge.
struct MSSetActiveExtraGauge : MonsterSkillExtension {
  bool Active = false;

  void Do(const SkillCast& cast) override;
};

// Drives the extra gauge. A monster with this extension keeps its gauge when it is hit.
struct MSSetExtraGauge : MonsterSkillExtension {
  std::string GaugeType;  // "RegenCount" shows the regenerations left; "AddValue" adds Value
  int Value = 0;

  void Do(const SkillCast& cast) override;
};

// Fills the extra gauge.
struct MSRefillExtraGauge : MonsterSkillExtension {
  void Do(const SkillCast& cast) override;
};

// Attaches a copy of an item to each target.
struct MSAddItem : MonsterSkillExtension {
  Ref<MonsterItemInfo> Item;
  std::string Target;

  void Do(const SkillCast& cast) override;
};

// Removes the item whose skill is running.
struct MSIRemoveSelf : MonsterSkillExtension {
  void Do(const SkillCast& cast) override;
};
