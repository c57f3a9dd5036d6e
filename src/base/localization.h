#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/list.h"

// Rows of comma-separated cells. A quoted cell may hold commas, line breaks and doubled quotes.
// Throws FormatError, with the line, on an unclosed quote.
List<List<std::string>> ParseCsv(std::string_view text);

// The process-wide table of texts by key and language. It belongs to the main thread.
namespace Localization {

enum class Load { Replace, Merge };
// The first row is "KEY" followed by language names; "\n" in a cell is a line break. A table that cannot be read
// throws FormatError and changes nothing.
void LoadCsv(std::string_view csv, Load mode);
void LoadFolder(const std::string& folder);             // merges every .csv below it
void Set(std::string_view key, std::string_view text);  // in the current language
void Clear();

// In the current language, else in English; a missing key answers itself.
std::string Get(std::string_view key);
bool Exists(std::string_view key);

const std::string& Language();  // "English" until it is set
void SetLanguage(const std::string& language);
List<std::string> KnownLanguages();

// Grows whenever the language or any text changes: a widget that remembers it knows when to look its text up again.
int Revision();

}  // namespace Localization
