#pragma once

#include "base/base.h"

// Randomness that cannot be guessed, and the forms in which secrets are kept.
namespace Secrets {

std::string NewObjectId();
std::string NewToken();           // 256 bits, as hex
std::string NewCode(int length);  // to be read and typed: capitals and digits that look like no other
int RandomBelow(int limit);       // 0 <= result < limit

std::string HashToken(std::string_view token);        // only for secrets that are random themselves
std::string HashPassword(std::string_view password);  // Argon2id, salted
bool PasswordMatches(const std::string& hash, std::string_view password);

}  // namespace Secrets
