/*
 * Chooses the colours of elements, jobs and damage, and parses and compares colours. The element
 * colours share ElementColor, which reads the colour-blind setting on each call, so a change shows
 * the next time a colour is asked for.
 */
#include "core/colors.h"

#include "core/game_settings.h"

namespace {

constexpr Color kGrey{0.5f, 0.5f, 0.5f};
constexpr int kNoAttribute = 4;

// Fire, Water and Earth are the attributes 0 to 2.
Color ElementColor(int attribute, Color water) {
  const Color earth{0, 1, GameSettings::ColorBlindMode ? 0.7f : 0};
  return List<Color>{{1, 0, 0}, water, earth}.GetOr(attribute, kGrey);
}

}  // namespace

namespace ClientUtil {

Color GetAttributeColor(CardAttribute attribute) { return ElementColor(static_cast<int>(attribute), {0, 0, 1}); }

Color GetAttributeColorForFont(CardAttribute attribute) {
  return ElementColor(static_cast<int>(attribute), Color::Rgb(0x0055FF));
}

std::string GetJobCategoryColorForFont(JobCategory category) {
  static const List<std::string> kSwordMagicFaith = {"008F99", "9955EA", "934E2B"};
  return kSwordMagicFaith.GetOr(static_cast<int>(category), "FFFFFF");
}

Color GetDamageColorForFont(int damageAttribute) {
  // -1 is let through on purpose: it is no index of the element list and so ends as grey.
  if (damageAttribute >= -1 && damageAttribute <= 2) return GetAttributeColorForFont(CardAttribute{damageAttribute});
  // 4 gives magenta; 3 and anything else outside the range give the default white.
  return damageAttribute == kNoAttribute ? Color{1, 0, 1} : Color{};
}

Color ParseColor(std::string_view text) { return Color::TryParse(text).value_or(Color{}); }
Color ParseHexColor(const std::string& digits) { return ParseColor("#" + digits); }

bool SameColor(Color a, Color b) {
  const auto squared = [](float value) { return value * value; };
  // A squared distance under 1e-10 is a distance under 0.00001, far below one step of an 8-bit
  // channel, about 0.004.
  return squared(a.r - b.r) + squared(a.g - b.g) + squared(a.b - b.b) + squared(a.a - b.a) < 1e-10f;
}

}  // namespace ClientUtil
