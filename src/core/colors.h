#pragma once

#include "base/base.h"

enum class CardAttribute;
enum class JobCategory;

namespace ClientUtil {

// Colour-blind mode (GameSettings::ColorBlindMode) turns Earth's green towards blue.
Color GetAttributeColor(CardAttribute attribute);
Color GetAttributeColorForFont(CardAttribute attribute);
std::string GetJobCategoryColorForFont(JobCategory category);  // Six hexadecimal digits.
Color GetDamageColorForFont(int damageAttribute);              // -1 is damage without an element.

// "#RRGGBB", "#RRGGBBAA" or a colour's name; white for anything else.
Color ParseColor(std::string_view text);
// Hexadecimal digits without "#", as the master data writes colours; white, which tints nothing, for anything else.
Color ParseHexColor(const std::string& digits);
// Equal but for rounding.
bool SameColor(Color a, Color b);

}  // namespace ClientUtil
