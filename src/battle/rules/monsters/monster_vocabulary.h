#pragma once

#include "battle/rules/monsters/skill_event.h"

// The words and kinds that have an effect, for tools that check or generate master data. The families that data names
// by class (conditions, extensions, effects, artifacts) are listed through reflection instead.
namespace MonsterVocabulary {

// What a card skill's MonMagic may be, besides the name of a DebuffType.
List<std::string> MonsterMagicWords();
// The types of master-table skill that do something when they fire. The others are traits that the rules look up.
List<SkillType> ActiveSkillTypes();
// What a master-table skill's ExtraCondition may be.
List<std::string> ExtraConditionWords();
// What a master-table skill's StringParam may start with to cap a stat, as in "LimitAttack:500".
List<std::string> StatLimitWords();
// What the ScoreType of an MSScore may be.
List<std::string> ScoreWords();

}  // namespace MonsterVocabulary
