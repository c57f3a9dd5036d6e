/*
 * Makes a multiplier term whose title key is "Combination" plus its type's name, and gives that
 * title localized, coloured from tier 1 up.
 */
#include "battle/model/card_combination_info.h"

#include "core/local_text.h"
#include "data/master/tier_color.h"

CardCombinationInfo::CardCombinationInfo(CardCombinationType type, double multiplier)
    : Type(type), ValueToMul(multiplier), title("Combination" + EnumName(type)) {}

std::string CardCombinationInfo::GetTitle() const {
  const std::string text = ClientUtil::GetLocalStr(title);
  return Tier < 1 ? text : WithColorTag(tierColor()[Tier].ToHex(), text);
}
