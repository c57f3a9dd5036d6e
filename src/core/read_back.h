#pragma once

#include "base/base.h"

// What BackendProtocol::Read gives for the text that BackendProtocol::Write gives for a value, worked out without the
// text, for the values that allow it.

// Numbers, dates, texts in UTF-8, and lists and untagged maps of them with keys in UTF-8. Anything else (a record, a
// vector, a map with the tag's key, broken bytes) must go through its text.
bool ReadsBackPlainly(const Value& value);

// For a value that reads back plainly: an integer that fits an int is one, an enumeration is its number, a float is
// the double that its digits read as, a date is what its tag reads back as and a number that is not finite is null.
// Containers are copied; texts are shared.
Value AsReadBack(const Value& value);
