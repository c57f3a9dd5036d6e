#pragma once

#include "base/base.h"

namespace Util {

inline bool IsNullOrEmpty(std::string_view text) { return text.empty(); }
// Data writes "None", in any letter case, for a text that is not set.
bool IsNullOrEmptyOrNone(std::string_view text);

std::string ToForSearchString(std::string_view text);  // Without blanks, in lower case.
std::string GetOrdinalSuffix(int number);              // Empty in every language but English.
std::string RemoveEmoji(std::string_view text);
void DropLastCharacter(std::string& text);  // a whole character, however many bytes it takes

std::vector<uint8_t> GetBytes(std::string_view text);
std::string GetString(std::span<const uint8_t> bytes);  // Invalid UTF-8 becomes U+FFFD.

int ConvertToInt(const Value& value);           // None gives 0.
List<int> StringToList(std::string_view text);  // "1,2,3" or "[1,2,3]".
Vec3 StringToVector3(std::string_view text);    // "(1,2,3)"; zero with fewer than three numbers.

Map<std::string, std::string> ConvertObjDicToStrDic(const Dict& dictionary);
void CopyDic(const Dict& from, Dict& to);
// Indented dumps of nested data, for the log.
void DictionaryStringify(const Dict& dictionary, std::string& result, int depth = 0);
void ListStringify(const List<Value>& list, std::string& result, int depth = 0);

}  // namespace Util
