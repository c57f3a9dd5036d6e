/*
 * Handles UTF-8 text: trimming, splitting, case, number parsing and conversion to and from code
 * points and UTF-16. Reading goes through Next, which reports invalid bytes, and each caller picks
 * its answer: NextValid throws FormatError, while Repair, Trimmed and EqualsIgnoreCase put
 * kReplacement in their place. Text built from code points goes through Append, which writes only
 * valid characters.
 */
#include "base/text.h"

#include <utf8proc.h>

#include <charconv>
#include <cstring>

#include "base/base.h"

namespace Text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Reads one character and moves past it. An invalid sequence gives nullopt and moves on by one byte.
std::optional<char32_t> Next(std::string_view text, size_t& at) {
  // ASCII needs no decoding. The caller must make sure that `at` is inside the text.
  if (static_cast<unsigned char>(text[at]) < 0x80) return text[at++];
  utf8proc_int32_t codePoint = 0;
  const auto length =
      utf8proc_iterate(reinterpret_cast<const uint8_t*>(text.data() + at), text.size() - at, &codePoint);
  // An error comes back as a negative length. Moving on by one byte keeps the callers' loops going
  // and lets reading resume at the next valid character.
  at += length > 0 ? length : 1;
  return length > 0 ? std::optional<char32_t>(codePoint) : std::nullopt;
}

char32_t NextValid(std::string_view text, size_t& at) {
  if (const auto codePoint = Next(text, at)) return *codePoint;
  // Next has moved exactly one byte past the bad one, so at - 1 is its position.
  throw FormatError(Format("invalid UTF-8 at byte {0}", at - 1));
}

void Append(std::string& text, char32_t codePoint) {
  if (codePoint < 0x80) return text.push_back(static_cast<char>(codePoint));
  uint8_t bytes[4];
  // Surrogates and values above 0x10FFFF have no UTF-8 form and are written as the replacement
  // character.
  const auto length = utf8proc_encode_char(utf8proc_codepoint_valid(codePoint) ? codePoint : kReplacement, bytes);
  text.append(reinterpret_cast<const char*>(bytes), length);
}

std::string MapEach(std::string_view text, utf8proc_int32_t (*map)(utf8proc_int32_t)) {
  std::string result;
  for (size_t at = 0; at < text.size();) Append(result, map(NextValid(text, at)));
  return result;
}

bool IsSpace(char32_t codePoint) {
  if (codePoint < 0x80) return codePoint == ' ' || (codePoint >= '\t' && codePoint <= '\r');
  // U+0085, the next-line control, is not in a Z category and has to be named.
  return codePoint == 0x85 || Category(codePoint).starts_with('Z');
}

// Gives a view into `text`, from the first character that is no space to the end of the last one:
// "  ab " gives start 2 and end 4. Text of spaces alone leaves both at the size, an empty view.
// Invalid bytes count as no space and are kept.
std::string_view Trimmed(std::string_view text) {
  size_t start = text.size();
  size_t end = text.size();
  for (size_t at = 0; at < text.size();) {
    const size_t here = at;
    if (IsSpace(Next(text, at).value_or(kReplacement))) continue;
    start = std::min(start, here);
    end = at;
  }
  return text.substr(start, end - start);
}

bool IsLeadSurrogate(char16_t unit) { return (unit & 0xFC00) == 0xD800; }
bool IsTrailSurrogate(char16_t unit) { return (unit & 0xFC00) == 0xDC00; }

template <class T>
std::optional<T> TryParseNumber(std::string_view text) {
  text = Trimmed(text);
  // from_chars takes no leading plus, so one is removed. "+-5" keeps its plus and fails, where
  // removing it would let it pass as -5.
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "12a" gives nullopt, and so do an empty text and a value
  // out of range for T.
  return error == std::errc() && end == text.data() + text.size() ? std::optional(value) : std::nullopt;
}

template <class T>
T Required(std::optional<T> value, std::string_view text, std::string_view what) {
  if (!value) throw FormatError(Format("\"{0}\" is not {1}", text, what));
  return *value;
}

}  // namespace

// Compares character by character, as two cases of a letter may differ in byte length. Any two
// invalid bytes count as equal, since both read as kReplacement.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  size_t inA = 0;
  size_t inB = 0;
  while (inA < a.size() && inB < b.size()) {
    if (utf8proc_tolower(Next(a, inA).value_or(kReplacement)) !=
        utf8proc_tolower(Next(b, inB).value_or(kReplacement))) {
      return false;
    }
  }
  return inA == a.size() && inB == b.size();
}

List<std::string> Split(std::string_view text, char separator) { return Split(text, std::string_view(&separator, 1)); }

// Keeps empty pieces: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece. An
// empty separator is never searched for, as it would match at once without moving on; the text
// comes back whole.
List<std::string> Split(std::string_view text, std::string_view separator) {
  List<std::string> pieces;
  for (size_t at; !separator.empty() && (at = text.find(separator)) != text.npos;) {
    pieces.Add(std::string(text.substr(0, at)));
    text.remove_prefix(at + separator.size());
  }
  pieces.Add(std::string(text));
  return pieces;
}

// Unlike Split, skips runs of separators and gives no empty pieces: "a,,b" gives "a" and "b", and
// an empty text gives none.
List<std::string> Tokens(std::string_view text, std::string_view anyOfSeparators) {
  List<std::string> tokens;
  for (size_t start = 0; (start = text.find_first_not_of(anyOfSeparators, start)) != text.npos;) {
    const size_t end = std::min(text.find_first_of(anyOfSeparators, start), text.size());
    tokens.Add(std::string(text.substr(start, end - start)));
    start = end;
  }
  return tokens;
}

std::string Join(const List<std::string>& pieces, std::string_view separator) {
  std::string text;
  for (int i = 0; i < pieces.Count(); ++i) text.append(i ? separator : "").append(pieces[i]);
  return text;
}

// What `to` brings in is not searched again, and an empty `from` leaves the text as it is.
std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  return Join(Split(text, from), to);
}
std::string Trim(std::string_view text) { return std::string(Trimmed(text)); }
std::string ToLower(std::string_view text) { return MapEach(text, utf8proc_tolower); }
std::string ToUpper(std::string_view text) { return MapEach(text, utf8proc_toupper); }

bool IsValid(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    // Eight plain ASCII bytes at a time: most texts are nothing else.
    if (at + 8 <= bytes.size()) {
      uint64_t word = 0;
      std::memcpy(&word, bytes.data() + at, 8);
      // Every byte from 0x80 up has its high bit set, so a zero result means eight ASCII bytes.
      // Otherwise one character is checked below and the next eight bytes are tried again.
      if ((word & 0x8080808080808080) == 0) {
        at += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
    } else if (!Next(bytes, at)) {
      return false;
    }
  }
  return true;
}

// Each invalid byte becomes a replacement character of three bytes, so the result can be longer
// than the input.
std::string Repair(std::string_view bytes) {
  if (IsValid(bytes)) return std::string(bytes);
  std::string text;
  for (size_t at = 0; at < bytes.size();) Append(text, Next(bytes, at).value_or(kReplacement));
  return text;
}

std::u32string ToCodePoints(std::string_view text) {
  std::u32string codePoints;
  for (size_t at = 0; at < text.size();) codePoints.push_back(NextValid(text, at));
  return codePoints;
}

std::string FromCodePoints(std::u32string_view codePoints) {
  std::string text;
  for (char32_t codePoint : codePoints) Append(text, codePoint);
  return text;
}

std::string_view Category(char32_t codePoint) { return utf8proc_category_string(codePoint); }

std::u16string ToUtf16(std::string_view text) {
  std::u16string units;
  for (char32_t codePoint : ToCodePoints(text)) {
    if (codePoint > 0xFFFF) {
      // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give 0xD83D, and the low ten, 0x200,
      // give 0xDE00.
      units.push_back(0xD800 + ((codePoint - 0x10000) >> 10));
      units.push_back(0xDC00 + (codePoint & 0x3FF));
    } else {
      units.push_back(codePoint);
    }
  }
  return units;
}

std::string FromUtf16(std::u16string_view units) {
  std::string text;
  for (size_t at = 0; at < units.size(); ++at) {
    char32_t codePoint = units[at];
    // A surrogate without its partner is passed on as it is, and Append turns it into the
    // replacement character.
    if (IsLeadSurrogate(units[at]) && at + 1 < units.size() && IsTrailSurrogate(units[at + 1])) {
      codePoint = 0x10000 + ((codePoint & 0x3FF) << 10) + (units[++at] & 0x3FF);
    }
    Append(text, codePoint);
  }
  return text;
}

int Utf16Length(std::string_view text) { return static_cast<int>(ToUtf16(text).size()); }

// Start and length count UTF-16 units. A start outside the text is clamped and a negative length
// counts as 0, so substr can't throw.
std::string Utf16Substring(std::string_view text, int start, int length) {
  const std::u16string units = ToUtf16(text);
  auto cut = std::u16string_view(units).substr(Clamp<int64_t>(start, 0, units.size()), std::max(length, 0));
  // A cut through a surrogate pair drops the half left inside: "a" followed by U+1F600, cut from 0
  // with length 2, gives just "a".
  if (!cut.empty() && IsTrailSurrogate(cut.front())) cut.remove_prefix(1);
  if (!cut.empty() && IsLeadSurrogate(cut.back())) cut.remove_suffix(1);
  return FromUtf16(cut);
}

std::optional<int> TryParseInt(std::string_view text) { return TryParseNumber<int>(text); }
std::optional<int64_t> TryParseInt64(std::string_view text) { return TryParseNumber<int64_t>(text); }
std::optional<double> TryParseDouble(std::string_view text) { return TryParseNumber<double>(text); }

std::optional<bool> TryParseBool(std::string_view text) {
  if (EqualsIgnoreCase(Trimmed(text), "true")) return true;
  if (EqualsIgnoreCase(Trimmed(text), "false")) return false;
  return std::nullopt;
}

int ParseInt(std::string_view text) { return Required(TryParseInt(text), text, "a 32-bit whole number"); }
int64_t ParseInt64(std::string_view text) { return Required(TryParseInt64(text), text, "a whole number"); }
double ParseDouble(std::string_view text) { return Required(TryParseDouble(text), text, "a number"); }
bool ParseBool(std::string_view text) { return Required(TryParseBool(text), text, "true or false"); }

}  // namespace Text
