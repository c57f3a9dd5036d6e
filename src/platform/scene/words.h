#pragma once

#include "base/base.h"

// Reading the short texts of scene files. The views point into the text given.

std::string_view TrimSpaces(std::string_view text);
// The trimmed pieces between separators, empty ones left out.
std::vector<std::string_view> SplitPieces(std::string_view text, char separator);
std::vector<std::string_view> SplitWords(std::string_view text);
std::optional<float> TryReadNumber(std::string_view word);
float ReadNumber(std::string_view word);  // throws
// "2, 0.5, true, 'text'" as int, float, bool and text; an unquoted word is text too.
List<Value> ReadArguments(std::string_view text);
bool SameLetters(std::string_view a, std::string_view b);  // ignoring ASCII case
