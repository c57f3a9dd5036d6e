#pragma once

#include "base/base.h"

namespace Soak {

// The kinds of thing that the soak draws on and means to reach.
enum class Family {
  CardMagic,
  UserMagic,
  MonsterMagic,
  DungeonMagic,
  CardTarget,
  MonsterTarget,
  Timing,
  Condition,
  Modifier,
  CardEffect,
  MonsterSkillType,
  MonsterEvent,
  MonsterExtraCondition,
  MonsterCondition,
  MonsterExtension,
  MonsterEffect,
  UserEvent,
  Component,
  Artifact,
  ArtifactExtension,
  Message,
  Verb,
  Outcome,
};
inline constexpr int kFamilyCount = static_cast<int>(Family::Outcome) + 1;

std::string TitleOf(Family family);

// A word that ends in "*" stands for every word that begins so. Wherever the rules have a table, an enumeration or a
// family of classes, the words come from there, so that a new one is soaked without being listed here.
const List<std::string>& WordsOf(Family family);

template <class Enum>
List<std::string> NamesOf() {
  return EnumValues<Enum>().Select(EnumName<Enum>);
}

}  // namespace Soak
