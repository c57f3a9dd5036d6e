#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/list.h"

// Text is UTF-8. Functions that decode it throw FormatError on an invalid sequence; Repair makes any bytes valid.
namespace Text {

inline bool Contains(std::string_view text, std::string_view part) { return text.find(part) != text.npos; }
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Empty pieces are kept: splitting "" gives one empty piece.
List<std::string> Split(std::string_view text, char separator);
List<std::string> Split(std::string_view text, std::string_view separator);
List<std::string> Tokens(std::string_view text, std::string_view anyOfSeparators);  // drops empty pieces
std::string Join(const List<std::string>& pieces, std::string_view separator);
std::string Replace(std::string_view text, std::string_view from, std::string_view to);  // every occurrence
std::string Trim(std::string_view text);                                                 // Unicode white space
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);

bool IsValid(std::string_view bytes);
std::string Repair(std::string_view bytes);  // invalid sequences become U+FFFD
std::u32string ToCodePoints(std::string_view text);
std::string FromCodePoints(std::u32string_view codePoints);
std::string_view Category(char32_t codePoint);  // "Lu", "Mn", "So", ...

// Length limits and masks count UTF-16 units, as the server does. A cut through a pair drops that character.
std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view units);  // an unpaired surrogate becomes U+FFFD
int Utf16Length(std::string_view text);
std::string Utf16Substring(std::string_view text, int start, int length);  // clamped to the text

// Blanks around the text and a leading sign are allowed. The Parse forms throw FormatError.
std::optional<int> TryParseInt(std::string_view text);
std::optional<int64_t> TryParseInt64(std::string_view text);
std::optional<double> TryParseDouble(std::string_view text);
std::optional<bool> TryParseBool(std::string_view text);  // "true" or "false", in any case
int ParseInt(std::string_view text);
int64_t ParseInt64(std::string_view text);
double ParseDouble(std::string_view text);
bool ParseBool(std::string_view text);

}  // namespace Text
