/*
 * Turns marked-up UTF-8 into styled characters, or into plain text without its tags. Both walk the
 * text from the front and put the same tag test to each position. Nested styles live on a stack: a
 * colour or opacity tag pushes a style made from the top one, and [-] pops it.
 */
#include "platform/render/text/markup.h"

#include <utf8proc.h>

#include <charconv>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// The longest tag, [RRGGBBAA], has ten characters with its brackets; looking no further for the
// closing one keeps each test short.
constexpr size_t kLongestTag = 10;

// What stands between the brackets when `text` starts with a tag.
std::optional<std::string_view> TagAtStart(std::string_view text) {
  if (text[0] != '[') return std::nullopt;
  const size_t close = text.substr(0, kLongestTag).find(']');
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view tag = text.substr(1, close - 1);
  // Empty brackets pass this test too; the length check below turns them down.
  const bool hex = tag.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
  if (tag == "-" || (hex && (tag.size() == 2 || tag.size() == 6 || tag.size() == 8))) return tag;
  return std::nullopt;
}

uint8_t HexByte(std::string_view tag, size_t index) {
  uint8_t value = 0;
  std::from_chars(tag.data() + index * 2, tag.data() + index * 2 + 2, value, 16);
  return value;
}

void ApplyTag(std::string_view tag, std::vector<StyledChar>& styles) {
  if (tag == "-") {
    // The base style stays at the bottom, so a surplus [-] does nothing and styles.back() is
    // valid.
    if (styles.size() > 1) styles.pop_back();
    return;
  }
  StyledChar style = styles.back();
  if (tag.size() == 2) {
    style.alpha = HexByte(tag, 0);
  } else {
    style = {0, true, HexByte(tag, 0), HexByte(tag, 1), HexByte(tag, 2), style.alpha};
    if (tag.size() == 8) style.alpha = HexByte(tag, 3);
  }
  styles.push_back(style);
}

}  // namespace

std::vector<StyledChar> ParseMarkup(std::string_view text, bool tags) {
  std::vector<StyledChar> characters;
  characters.reserve(text.size());
  std::vector<StyledChar> styles(1);
  while (!text.empty()) {
    if (const auto tag = tags ? TagAtStart(text) : std::nullopt) {
      ApplyTag(*tag, styles);
      text.remove_prefix(tag->size() + 2);
      continue;
    }
    utf8proc_int32_t code = 0;
    const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                         static_cast<utf8proc_ssize_t>(text.size()), &code);
    // A bad sequence costs one byte, so the loop moves on and decoding can resume at the next
    // byte.
    text.remove_prefix(length > 0 ? static_cast<size_t>(length) : 1);
    characters.push_back(styles.back());
    characters.back().character = length > 0 ? static_cast<char32_t>(code) : kReplacement;
  }
  return characters;
}

std::string StripMarkup(std::string_view text) {
  std::string plain;
  while (!text.empty()) {
    const auto tag = TagAtStart(text);
    if (!tag) plain += text[0];
    text.remove_prefix(tag ? tag->size() + 2 : 1);
  }
  return plain;
}
