#pragma once

#include "base/base.h"

// Words that players may not type, listed by use and language. Matching is exact. Main thread only.
namespace ClientUtil {

enum class ForbiddenWordType { Chat, Name };

// Gives the text of a resource such as "ForbiddenWord/Chat/English", one word a line, or none.
using WordListSource = std::function<std::optional<std::string>(const std::string& name)>;
// Replaces the built-in lists, which are text files under content/, and forgets those already loaded.
void SetForbiddenWordSource(WordListSource source);
void LoadForbiddenWords(const std::string& language, ForbiddenWordType type);

// With the English list and that of the current language, which are loaded when first needed.
std::string ConvertForbiddenWord(std::string_view ori, ForbiddenWordType type);
bool ContainsForbiddenWord(std::string_view ori, ForbiddenWordType type);

// With one list, if it is loaded.
std::string ConvertForbiddenWord(std::string_view ori, const std::string& language, ForbiddenWordType type);
bool ContainsForbiddenWord(std::string_view ori, const std::string& language, ForbiddenWordType type);

}  // namespace ClientUtil
