/*
 * Cleans, converts and parses short texts, and dumps nested data for the log. The dumps are
 * recursive: DictionaryStringify and ListStringify write one line per entry and hand its value to
 * StringifyNested, which calls back into whichever of them fits, one tab deeper, and does nothing
 * for a plain value.
 */
#include "core/text_util.h"

namespace {

void StringifyNested(const Value& value, std::string& result, int depth) {
  if (value.IsMap()) Util::DictionaryStringify(value.AsMap(), result, depth);
  if (value.IsList()) Util::ListStringify(value.AsList(), result, depth);
}

}  // namespace

namespace Util {

bool IsNullOrEmptyOrNone(std::string_view text) {
  constexpr std::string_view kNone = "none";
  // Setting bit 0x20 turns an ASCII capital into its small letter, so "NONE" and "None" both
  // match; a text of another length, such as "nones", does not.
  return text.empty() ||
         std::ranges::equal(text, kNone, [](char letter, char lower) { return (letter | 0x20) == lower; });
}

std::string ToForSearchString(std::string_view text) { return Text::ToLower(Text::Replace(text, " ", "")); }

std::string GetOrdinalSuffix(int number) {
  if (Localization::Language() != "English") return "";
  // 111 gives 11 and so "th", while 122 gives 22 and, by its last digit, "nd". Taking the
  // remainder before abs keeps the lowest int from overflowing.
  const int lastTwo = std::abs(number % 100);
  if (lastTwo >= 11 && lastTwo <= 13) return "th";
  constexpr const char* kSuffixes[] = {"th", "st", "nd", "rd"};
  return kSuffixes[lastTwo % 10 <= 3 ? lastTwo % 10 : 0];
}

void DropLastCharacter(std::string& text) {
  while (!text.empty()) {
    const unsigned char last = static_cast<unsigned char>(text.back());
    text.pop_back();
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx, so the loop goes on
    // until it has removed a first byte.
    if ((last & 0xC0) != 0x80) return;
  }
}

std::string RemoveEmoji(std::string_view text) {
  std::u32string codePoints = Text::ToCodePoints(text);
  std::erase_if(codePoints, [](char32_t codePoint) {
    const std::string_view category = Text::Category(codePoint);
    return codePoint > 0xFFFF || category == "Mn" || category == "So";
  });
  return Text::FromCodePoints(codePoints);
}

std::vector<uint8_t> GetBytes(std::string_view text) { return {text.begin(), text.end()}; }

std::string GetString(std::span<const uint8_t> bytes) { return Text::Repair(std::string(bytes.begin(), bytes.end())); }

int ConvertToInt(const Value& value) {
  if (value.IsBool()) return value.As<bool>() ? 1 : 0;
  return value.IsNone() ? 0 : value.To<int>();
}

List<int> StringToList(std::string_view text) { return Text::Tokens(text, "[],").Select(Text::ParseInt); }

Vec3 StringToVector3(std::string_view text) {
  const List<std::string> pieces = Text::Tokens(text, "(),");
  if (pieces.Count() < 3) return {};
  const auto coordinate = [&](int index) { return static_cast<float>(Text::ParseDouble(pieces[index])); };
  return {coordinate(0), coordinate(1), coordinate(2)};
}

Map<std::string, std::string> ConvertObjDicToStrDic(const Dict& dictionary) {
  Map<std::string, std::string> texts;
  for (const auto& [key, value] : dictionary) {
    // One entry without a value fails the whole conversion; the caller gets no partial map.
    if (value.IsNone()) throw NullError("no value under " + key);
    texts.Set(key, value.ToString());
  }
  return texts;
}

void CopyDic(const Dict& from, Dict& to) {
  // Keys that are only in the target stay.
  for (const auto& [key, value] : from) to.Set(key, value);
}

void DictionaryStringify(const Dict& dictionary, std::string& result, int depth) {
  for (const auto& [key, value] : dictionary) {
    result.append(depth, '\t').append(Format("[{0}, {1}]\n", key, value));
    StringifyNested(value, result, depth + 1);
  }
}

void ListStringify(const List<Value>& list, std::string& result, int depth) {
  for (const Value& element : list) {
    // Skipped without a line, whereas an entry of a map is written even when its value is none.
    if (element.IsNone()) continue;
    result.append(depth, '\t').append(element.ToString()).append("\n");
    StringifyNested(element, result, depth + 1);
  }
}

}  // namespace Util
