/*
 * Looks up a tier's colour by its index in one shared table and derives the gauge and label forms
 * from it, so a tier outside the table starts from white in each of them.
 */
#include "data/master/tier_color.h"

const List<Color>& tierColor() {
  static const List<Color> colors = {Color::Rgb(0xA9A6B8), Color::Rgb(0x58A8F0), Color::Rgb(0xB478F5),
                                     Color::Rgb(0xF5C04E), Color::Rgb(0xFF6F7D)};
  return colors;
}

Color GetTierColor(int tier) { return tierColor().GetOr(tier, Color::Rgb(0xFFFFFF)); }

Color GetTierColorGaugeText(int tier) {
  const Color color = GetTierColor(tier);
  // Moves a channel three quarters of the way to 1: 0 becomes 0.75, and 1 stays 1.
  const auto pale = [](float channel) { return (channel + 3) / 4; };
  return {pale(color.r), pale(color.g), pale(color.b), 1};
}

std::string GetTierColorHTML(int tier) {
  const Color color = GetTierColor(tier);
  // The alpha goes in as the red channel of a second colour, whose first two hex digits are then
  // the alpha's.
  return color.ToHex() + Color{color.a}.ToHex().substr(0, 2);
}

std::string WithColorTag(std::string_view color, std::string_view text) { return Format("[{0}]{1}[-]", color, text); }
