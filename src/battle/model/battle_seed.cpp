/*
 * Parses a seed's text ids into numbers.
 */
#include "battle/model/battle_seed.h"

int ParameterBase::GetIntModID() const { return Text::TryParseInt(ModID).value_or(-1); }

int ParameterBase::GetIntSubID() const { return Text::TryParseInt(SubID).value_or(-1); }
