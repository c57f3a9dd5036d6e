#pragma once

#include "base/base.h"

// The words that the interpreters of card skills give a meaning of their own, for tools that check or generate data.
// A word that ends in "*" stands for every word that begins so.
namespace CardVocabulary {
List<std::string> CardMagics();  // any other word only stays on its card, for other rules to read
List<std::string> UserMagics();  // any other word names a buff
List<std::string> CardTargets();
List<std::string> MonsterTargets();
List<std::string> Conditions();
List<std::string> Modifiers();            // of a parameter
List<std::string> BuffMagics();           // the user magics that give a buff, besides the names of its kinds
List<std::string> PreBattleCardMagics();  // of skills and abilities that are applied before the battle
List<std::string> PreBattleUserMagics();
}  // namespace CardVocabulary
