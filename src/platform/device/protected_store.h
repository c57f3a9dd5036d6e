#pragma once

#include "base/base.h"

// Credentials by key. They are encrypted with a key made for this install, and only their owner may read either file.
// That keeps them out of logs, shared settings and other accounts' reach, not out of programs that the player runs.
// A store that was tampered with counts as empty. Changes are written at once and throw IoError when they cannot be.
namespace ProtectedStore {

std::optional<std::string> Get(std::string_view key);
void Set(std::string_view key, std::string_view secret);
void Delete(std::string_view key);

}  // namespace ProtectedStore
