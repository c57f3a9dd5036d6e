#include "server/calls/name_rules.h"

namespace {

bool IsFitLetter(char32_t letter) {
  return letter <= 0xFFFF && letter != '[' && letter != ']' && letter != '#' && Text::Category(letter)[0] != 'C' &&
         Text::Category(letter) != "Zl" && Text::Category(letter) != "Zp";
}

}  // namespace

bool IsFitForName(std::string_view name, size_t longest) {
  const std::u32string letters = Text::ToCodePoints(name);
  return !letters.empty() && letters.size() <= longest && std::ranges::all_of(letters, IsFitLetter);
}
