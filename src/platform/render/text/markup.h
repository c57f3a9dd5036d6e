#pragma once

#include "base/base.h"

// One printable character of a text with the colour that its tags give it.
struct StyledChar {
  char32_t character = 0;
  bool colored = false;  // The red, green and blue replace the label's own.
  uint8_t red = 255, green = 255, blue = 255, alpha = 255;
};

// Decodes UTF-8 and, with `tags`, reads "[RRGGBB]", "[RRGGBBAA]", "[AA]" (opacity only) and "[-]" (back to the colour
// before). A tag left open lasts to the end; every other bracket is an ordinary character. Bytes that are not UTF-8
// become U+FFFD.
std::vector<StyledChar> ParseMarkup(std::string_view text, bool tags = true);

// The text as the player reads it.
std::string StripMarkup(std::string_view text);
