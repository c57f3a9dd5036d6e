/*
 * Cuts short texts into trimmed pieces or words and reads them as numbers or typed values.
 * ReadArguments splits at commas and leaves the type of each piece to ReadArgument. Whole and
 * fractional numbers both pass through ReadWhole, which takes a word entirely or not at all.
 */
#include "platform/scene/words.h"

#include <charconv>

namespace {

constexpr std::string_view kSpaces = " \t\r\n";

template <class Number>
std::optional<Number> ReadWhole(std::string_view word) {
  Number number{};
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
  // Reading must reach the end of the word, so "12px" is refused rather than read as 12.
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return number;
}

Value ReadArgument(std::string_view word) {
  // The length check keeps a lone quote from serving as both the opening and the closing one.
  if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'') {
    return std::string(word.substr(1, word.size() - 2));
  }
  if (word == "true" || word == "false") return word == "true";
  // The whole number is tried first, so "2" becomes an int and "2.0" a float. "+2" becomes a float
  // as well, since only TryReadNumber drops the plus.
  if (std::optional<int> whole = ReadWhole<int>(word)) return *whole;
  if (std::optional<float> number = TryReadNumber(word)) return *number;
  return std::string(word);
}

}  // namespace

std::string_view TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(kSpaces);
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

std::vector<std::string_view> SplitPieces(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find(separator, start), text.size());
    if (std::string_view piece = TrimSpaces(text.substr(start, end - start)); !piece.empty()) pieces.push_back(piece);
    start = end + 1;
  }
  return pieces;
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  for (size_t start = text.find_first_not_of(kSpaces); start != text.npos;) {
    const size_t end = std::min(text.find_first_of(kSpaces, start), text.size());
    words.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(kSpaces, end);
  }
  return words;
}

std::optional<float> TryReadNumber(std::string_view word) {
  // std::from_chars accepts a minus but no leading plus.
  if (word.starts_with('+')) word.remove_prefix(1);
  const std::optional<float> number = ReadWhole<float>(word);
  // std::from_chars also reads "inf" and "nan", which are refused here.
  return number && std::isfinite(*number) ? number : std::nullopt;
}

float ReadNumber(std::string_view word) {
  if (std::optional<float> number = TryReadNumber(word)) return *number;
  throw FormatError(Format("'{0}' is not a number", word));
}

List<Value> ReadArguments(std::string_view text) {
  List<Value> arguments;
  for (std::string_view word : SplitPieces(text, ',')) arguments.Add(ReadArgument(word));
  return arguments;
}

bool SameLetters(std::string_view a, std::string_view b) {
  // The characters are taken as unsigned because std::tolower is undefined for negative values
  // other than EOF.
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}
