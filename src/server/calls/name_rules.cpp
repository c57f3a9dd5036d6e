#include "server/calls/name_rules.h"

namespace {

// A name's letters also stay within the basic plane and are assigned ones, and leave out the brackets and "#" that
// lists would read as colour tags.
bool IsFitLetter(char32_t letter) {
  return letter <= 0xFFFF && letter != '[' && letter != ']' && letter != '#' && Text::Category(letter)[0] != 'C' &&
         IsShownLetter(letter);
}

bool IsLineBreak(char32_t letter) {
  return letter == '\n' || letter == '\r' || letter == '\t' || letter == 0x0B || letter == 0x0C || letter == 0x85 ||
         letter == 0x2028 || letter == 0x2029;
}

}  // namespace

bool IsShownLetter(char32_t letter) {
  const std::string_view category = Text::Category(letter);
  return category != "Cc" && category != "Cf" && category != "Cs" && category != "Zl" && category != "Zp";
}

std::string ShownText(std::string_view text) {
  std::u32string shown;
  for (const char32_t letter : Text::ToCodePoints(Text::Repair(text))) {
    if (IsLineBreak(letter)) {
      shown.push_back(' ');
    } else if (IsShownLetter(letter)) {
      shown.push_back(letter);
    }
  }
  return Text::FromCodePoints(shown);
}

bool IsFitForName(std::string_view name, size_t longest) {
  const std::u32string letters = Text::ToCodePoints(name);
  return !letters.empty() && letters.size() <= longest && std::ranges::all_of(letters, IsFitLetter);
}
