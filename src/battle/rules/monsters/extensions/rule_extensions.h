#pragma once

#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_skill.h"

// Monster skill extensions that reach into the battle itself: its turns, rules and score.

// Passes turns in which the monsters do nothing.
struct MSFastForward : MonsterSkillExtension {
  int Turn = 0;

  void Do(const SkillCast& cast) override;
};

// Adds a battle rule unless one of its type is already there.
struct MSAddExtraComponent : MonsterSkillExtension {
  std::string AddTo = "Dungeon";  // or "Stage"
  ComponentType EcType = ComponentType::Null;
  double param1 = 0;
  double param2 = 0;
  int LifeTime = 0;

  void Do(const SkillCast& cast) override;
};

// Changes the battle's score.
struct MSScore : MonsterSkillExtension {
  std::string ScoreType;
  int64_t Score = 0;

  void Do(const SkillCast& cast) override;
};
