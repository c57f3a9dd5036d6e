#pragma once

#include <string>
#include <string_view>

// Bytes travel in std::string. Decoders throw FormatError, saying where.

namespace Base64 {
std::string Encode(std::string_view bytes);
std::string Decode(std::string_view text);  // white space is skipped
}  // namespace Base64

namespace Gzip {
inline constexpr size_t kDefaultLimit = size_t{256} << 20;
enum class Truncated { Fail, KeepWhatDecoded };

std::string Compress(std::string_view bytes);
// Reads the first member only. Inflating past `limit` bytes is an error.
std::string Decompress(std::string_view bytes, size_t limit = kDefaultLimit, Truncated truncated = Truncated::Fail);
}  // namespace Gzip

namespace Url {
std::string Escape(std::string_view text);  // everything but letters, digits and "-_.~"
std::string Unescape(std::string_view text);
}  // namespace Url
