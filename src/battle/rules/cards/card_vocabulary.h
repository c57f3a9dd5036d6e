#pragma once

#include "base/base.h"

// The words that the interpreters of card skills give a meaning of their own, for tools that check or generate data.
// A word that ends in "*" stands for every word that begins so.
namespace CardVocabulary {
List<std::string> CardMagics();  // any other word only stays on its card, for other rules to read
List<std::string> UserMagics();  // any other word names a buff
List<std::string> CardTargets();
List<std::string> MonsterTargets();
}  // namespace CardVocabulary
