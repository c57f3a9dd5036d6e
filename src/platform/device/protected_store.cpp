/*
 * Keeps secrets in one encrypted file and holds no decrypted copy between calls. Each call reads
 * and opens the whole map; Set and Delete then seal it anew and replace the file.
 */
#include "platform/device/protected_store.h"

#include <sodium.h>

#include "platform/device/app_folders.h"
#include "platform/device/device_info.h"

namespace {

constexpr size_t kNonceSize = crypto_secretbox_NONCEBYTES;
// The file is this much longer than its JSON: with a 24-byte nonce and a 16-byte tag, 100 bytes
// become 140.
constexpr size_t kOverhead = kNonceSize + crypto_secretbox_MACBYTES;

unsigned char* Bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

std::string StorePath() { return AppFolders::Data() + "/credentials.bin"; }

std::string InstallKey() {
  const std::string path = AppFolders::Data() + "/credentials.key";
  std::string key = File::TryRead(path).value_or("");
  // A missing key or one of the wrong length is replaced, after which a file sealed with the old
  // key no longer opens.
  if (key.size() != crypto_secretbox_KEYBYTES) {
    key = Device::RandomBytes(crypto_secretbox_KEYBYTES);
    File::WriteAtomic(path, key, File::Access::OwnerOnly);
  }
  return key;
}

// The file is a nonce followed by the sealed JSON map from key to Base64.
Dict ReadSecrets() {
  std::optional<std::string> sealed = File::TryRead(StorePath());
  if (!sealed) return {};
  // The size check also keeps the unsigned subtractions below from wrapping.
  if (sealed->size() > kOverhead && sodium_init() >= 0) {
    std::string key = InstallKey();
    std::string plain(sealed->size() - kOverhead, '\0');
    if (crypto_secretbox_open_easy(Bytes(plain), Bytes(*sealed) + kNonceSize, sealed->size() - kNonceSize,
                                   Bytes(*sealed), Bytes(key)) == 0) {
      return ParseJson(plain).AsMap();
    }
  }
  Log::Warning("The kept credentials cannot be read");
  return {};
}

void WriteSecrets(const Dict& secrets) {
  std::string key = InstallKey();
  std::string plain = ToJson(secrets);
  // A fresh nonce for each write, because the same key seals them all and a nonce must not repeat
  // under it.
  std::string sealed = Device::RandomBytes(kNonceSize);
  sealed.resize(kOverhead + plain.size());
  crypto_secretbox_easy(Bytes(sealed) + kNonceSize, Bytes(plain), plain.size(), Bytes(sealed), Bytes(key));
  File::WriteAtomic(StorePath(), sealed, File::Access::OwnerOnly);
}

}  // namespace

std::optional<std::string> ProtectedStore::Get(std::string_view key) {
  const Value secret = ReadSecrets().GetOr(key);
  if (secret.IsNone()) return std::nullopt;
  return Base64::Decode(secret.AsText());
}

void ProtectedStore::Set(std::string_view key, std::string_view secret) {
  Dict secrets = ReadSecrets();
  // Base64 lets a secret hold arbitrary bytes, which JSON text cannot.
  secrets.Set(key, Base64::Encode(secret));
  WriteSecrets(secrets);
}

void ProtectedStore::Delete(std::string_view key) {
  Dict secrets = ReadSecrets();
  if (secrets.Remove(key)) WriteSecrets(secrets);
}
