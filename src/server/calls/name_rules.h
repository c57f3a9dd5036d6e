#pragma once

#include "base/base.h"

// Whether a name that players will see (a nickname, a guild's name) is made of letters that lists show as they are:
// none beyond the basic plane, no control or line-separating letter, and no bracket or "#", which would be read as
// colour tags. The name counts at most `longest` letters and at least one.
bool IsFitForName(std::string_view name, size_t longest);

// Whether a letter shows as itself in a line that players see: no control letter (NUL, BEL, the escape that starts a
// terminal's sequence), no format letter (the direction overrides and marks among them), no surrogate, and no line or
// paragraph separator. A name holds only such letters, and so does what the chat says.
bool IsShownLetter(char32_t letter);
// The text with only the letters that show as themselves, each line break or tab a space: a chat line, a guild chat
// line and a guild's notice as they are kept and told. Bytes that are not UTF-8 are mended first.
std::string ShownText(std::string_view text);
