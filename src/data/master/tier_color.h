#pragma once

#include "base/base.h"

// The colours that tell the tiers of cards, runes, monsters and titles apart. Equipment has its own, in ConstValue.

const List<Color>& tierColor();
Color GetTierColor(int tier);            // white for a tier without a colour
Color GetTierColorGaugeText(int tier);   // paler, to be read on a gauge of the tier's colour
std::string GetTierColorHTML(int tier);  // RRGGBBAA

// `text` inside a label's colour tag; `color` is hexadecimal.
std::string WithColorTag(std::string_view color, std::string_view text);
