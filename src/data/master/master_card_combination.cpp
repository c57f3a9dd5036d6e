/*
 * Turns one mastery level into its description and sprite name.
 */
#include "data/master/master_card_combination.h"

#include "data/master/record_helpers.h"

int MasterCardCombination::level() const { return Level; }

CardCombinationType MasterCardCombination::type() const { return ParseEnum<CardCombinationType>(Type); }

std::string MasterCardCombination::GetDesc() const { return FormatLocal(Type + "_STAT", Value); }

std::string MasterCardCombination::GetSpriteName() const {
  int picture = Level;
  if (Type == "Attack" || Type == "Recover" || Type == "Health") {
    // Two levels share a picture: 4 and 5 both give 2.
    picture = FloorToInt(Level / 2.0);
  } else if (Type == "Trick") {
    // The picture follows the value, not the level: 1 gives 3, 2 gives 6 and 3 gives 7.
    picture = Value == 1 ? 3 : Value >= 2 ? ToInt32(Value) + 4 : 0;
  }
  return Format("{0}_{1:00}", Type, picture);
}
