/*
 * Converts colours from and to text: TryParse reads a name or hex digits, and ToHex rounds the
 * channels to bytes and prints them without alpha.
 */
#include "base/geometry.h"

#include <charconv>

#include "base/base.h"

namespace {

constexpr std::pair<std::string_view, uint32_t> kNamedColors[] = {
    {"red", 0xFF0000},    {"cyan", 0x00FFFF},   {"blue", 0x0000FF},    {"darkblue", 0x0000A0}, {"lightblue", 0xADD8E6},
    {"purple", 0x800080}, {"yellow", 0xFFFF00}, {"lime", 0x00FF00},    {"fuchsia", 0xFF00FF},  {"white", 0xFFFFFF},
    {"silver", 0xC0C0C0}, {"grey", 0x808080},   {"gray", 0x808080},    {"black", 0x000000},    {"orange", 0xFFA500},
    {"brown", 0xA52A2A},  {"maroon", 0x800000}, {"green", 0x008000},   {"olive", 0x808000},    {"navy", 0x000080},
    {"teal", 0x008080},   {"aqua", 0x00FFFF},   {"magenta", 0xFF00FF},
};

// Channels outside 0 to 1 are clamped after rounding, so ToHex gets two digits for each.
int ToByte(float channel) { return Clamp(SaturateToInt32(RoundHalfEven(channel * 255)), 0, 255); }

}  // namespace

std::optional<Color> Color::TryParse(std::string_view text) {
  if (!text.starts_with('#')) {
    for (const auto& [name, rgb] : kNamedColors) {
      if (Text::EqualsIgnoreCase(name, text)) return Rgb(rgb);
    }
    return std::nullopt;
  }
  text.remove_prefix(1);
  std::string digits;
  // Short forms double each digit: "#f80" becomes "ff8800", then gets "FF" as alpha. "#ab" becomes
  // "aabb" and fails the length check below.
  for (char digit : text) digits.append(text.size() <= 4 ? 2 : 1, digit);
  if (digits.size() == 6) digits += "FF";
  uint32_t rgba = 0;
  const char* end = digits.data() + digits.size();
  // Stopping before the end means a symbol that is not a hex digit.
  if (digits.size() != 8 || std::from_chars(digits.data(), end, rgba, 16).ptr != end) return std::nullopt;
  return Rgb(rgba >> 8, (rgba & 255) / 255.0f);
}

std::string Color::ToHex() const { return Format("{0:X2}{1:X2}{2:X2}", ToByte(r), ToByte(g), ToByte(b)); }
