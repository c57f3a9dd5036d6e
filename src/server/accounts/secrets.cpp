/*
 * Randomness and hashing, both from libsodium. Tokens get a fast hash without a salt, so that the
 * same token gives the same text and a row can be found by it. Passwords get a slow, salted one,
 * which can only be checked through PasswordMatches.
 */
#include "server/accounts/secrets.h"

#include <sodium.h>

namespace {

constexpr unsigned kHashPasses = 2;
constexpr size_t kHashMemory = size_t{19} << 20;

void RequireSodium() {
  // Runs once, even with several threads; a failure is remembered, so each later call throws too.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw IoError("there is no source of randomness");
}

std::string RandomText(std::string_view alphabet, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += alphabet[Secrets::RandomBelow(static_cast<int>(alphabet.size()))];
  return text;
}

std::string Hex(std::span<const unsigned char> bytes) {
  // One byte more for the zero that sodium_bin2hex writes at the end, taken off again below: 32
  // bytes give 64 characters.
  std::string text(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes.data(), bytes.size());
  text.pop_back();
  return text;
}

}  // namespace

namespace Secrets {

std::string NewObjectId() { return RandomText("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 12); }

std::string NewToken() {
  RequireSodium();
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return Hex(bytes);
}

// I, O, 0 and 1 are left out, as they are easily misread. The 32 characters left carry 5 bits
// each.
std::string NewCode(int length) { return RandomText("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", length); }

int RandomBelow(int limit) {
  if (limit <= 0) throw ArgumentError("there is nothing to draw from");
  RequireSodium();
  // Drawn evenly below the limit, where a plain remainder would favour the low numbers.
  return static_cast<int>(randombytes_uniform(limit));
}

std::string HashToken(std::string_view token) {
  RequireSodium();
  std::array<unsigned char, crypto_generichash_BYTES> hash{};
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                     nullptr, 0);
  return Hex(hash);
}

std::string HashPassword(std::string_view password) {
  RequireSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(), kHashPasses, kHashMemory,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw IoError("there is no memory to hash a password");
  }
  // The text carries its salt and its costs, so hashes already stored still verify after the
  // constants above change.
  return hash;
}

bool PasswordMatches(const std::string& hash, std::string_view password) {
  RequireSodium();
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace Secrets
