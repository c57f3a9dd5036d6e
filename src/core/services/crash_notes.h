#pragma once

#include "base/base.h"

// What the game was last doing, for the report of an error that ends it. Main thread only.
namespace CrashNotes {

void SetUserMetadata(const std::string& key, std::string value);
std::string Describe();  // one "key: value" a line

}  // namespace CrashNotes
