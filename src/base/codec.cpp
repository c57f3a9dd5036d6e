/*
 * Turns bytes into Base64, gzip or percent-escaped text and back. The functions keep no state
 * between calls. The Base64 pair shares one alphabet, whose inverse table is built from it at
 * compile time. The gzip pair shares two helpers that point zlib at the caller's bytes and at a
 * growing std::string, with zlib's own running totals as the positions.
 */
#include "base/codec.h"

#define ZLIB_CONST
#include <zlib.h>

#include <charconv>

#include "base/base.h"

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The alphabet inverted: -1 marks each byte outside it, '=' and white space included, which is
// what sends those to the special branch in Decode.
constexpr auto kSextets = [] {
  std::array<int8_t, 256> sextets;
  sextets.fill(-1);
  for (size_t i = 0; i < kAlphabet.size(); ++i) sextets[kAlphabet[i]] = static_cast<int8_t>(i);
  return sextets;
}();
constexpr int kGzipWindow = 15 + 16;  // the largest window, with the gzip wrapper

// The stream only borrows the bytes, so they must outlive it. The fields left zero make zlib use
// its default allocator.
z_stream StreamOver(std::string_view bytes) {
  if (!std::in_range<uInt>(bytes.size())) throw FormatError("too large for one gzip member");
  return {.next_in = reinterpret_cast<const Bytef*>(bytes.data()), .avail_in = static_cast<uInt>(bytes.size())};
}

// Called again after each resize, since the string may have moved. What was written so far stays,
// as total_out is the offset of the next byte.
void WriteInto(z_stream& stream, std::string& output) {
  stream.next_out = reinterpret_cast<Bytef*>(output.data()) + stream.total_out;
  stream.avail_out = static_cast<uInt>(output.size() - stream.total_out);
}

}  // namespace

std::string Base64::Encode(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t at = 0; at < bytes.size(); at += 3) {
    const size_t count = std::min<size_t>(3, bytes.size() - at);
    uint32_t group = 0;
    for (size_t i = 0; i < count; ++i) group |= static_cast<unsigned char>(bytes[at + i]) << (16 - 8 * i);
    // A group of n bytes fills n + 1 symbols and the rest is padding: "M" (0x4D) makes the group
    // 0x4D0000, sextets 19 and 16, so "TQ==".
    for (size_t i = 0; i < 4; ++i) text += i <= count ? kAlphabet[group >> (18 - 6 * i) & 63] : '=';
  }
  return text;
}

std::string Base64::Decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  int filled = 0;
  int padding = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    const char symbol = text[at];
    const int sextet = kSextets[static_cast<unsigned char>(symbol)];
    // Once padding has begun, only white space and more padding may follow, and padding can take
    // only the third and fourth places of a group.
    if (sextet < 0 || padding > 0) {
      if (symbol == ' ' || symbol == '\t' || symbol == '\r' || symbol == '\n') continue;
      if (symbol != '=' || filled < 2) throw FormatError(Format("invalid Base64 at byte {0}", at));
      ++padding;
    }
    // Padding shifts in zero bits so that the group is always 24 bits wide. Bits of earlier groups
    // stay above those and are dropped by the cast to char.
    group = group << 6 | std::max(sextet, 0);
    if (++filled < 4) continue;
    for (int i = 0; i < 3 - padding; ++i) bytes += static_cast<char>(group >> (16 - 8 * i));
    filled = 0;
  }
  if (filled > 0) throw FormatError(Format("Base64 ends inside a group at byte {0}", text.size()));
  return bytes;
}

std::string Gzip::Compress(std::string_view bytes) {
  z_stream stream = StreamOver(bytes);
  if (deflateInit2(&stream, 6, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  const ScopeExit release([&] { deflateEnd(&stream); });
  // The bound covers the worst case for the settings just made, so a single call with Z_FINISH
  // must reach the end of the stream.
  std::string packed(deflateBound(&stream, bytes.size()), '\0');
  WriteInto(stream, packed);
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw FormatError("gzip could not compress");
  packed.resize(stream.total_out);
  return packed;
}

std::string Gzip::Decompress(std::string_view bytes, size_t limit, Truncated truncated) {
  if (!bytes.starts_with("\x1F\x8B")) throw FormatError("not a gzip stream at byte 0");
  z_stream stream = StreamOver(bytes);
  if (inflateInit2(&stream, kGzipWindow) != Z_OK) throw std::bad_alloc();
  const ScopeExit release([&] { inflateEnd(&stream); });

  std::string output;
  for (int status = Z_OK; status != Z_STREAM_END;) {
    // With 50 bytes in and a limit of 1000, the sizes go 200, 400, 800, 1001. The one byte past
    // the limit is what lets an oversized stream show itself.
    output.resize(std::min(limit + 1, std::max(2 * output.size(), 4 * bytes.size())));
    WriteInto(stream, output);
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      throw FormatError(Format("damaged gzip stream at byte {0}: {1}", stream.total_in, stream.msg));
    }
    if (stream.total_out > limit) throw FormatError(Format("gzip stream inflates past {0} bytes", limit));
    // All input was handed over at the start, so room left in the output without an end of stream
    // means that the input ran out.
    if (status != Z_STREAM_END && stream.avail_out > 0) {
      if (truncated == Truncated::KeepWhatDecoded) break;
      throw FormatError(Format("gzip stream is cut short at byte {0}", stream.total_in));
    }
  }
  output.resize(stream.total_out);
  return output;
}

std::string Url::Escape(std::string_view text) {
  std::string escaped;
  for (unsigned char byte : text) {
    // The ASCII test comes first so that the locale has no say over the bytes of a UTF-8 sequence.
    const bool plain = (byte < 0x80 && std::isalnum(byte)) || std::string_view("-_.~").find(byte) != text.npos;
    escaped += plain ? std::string(1, byte) : Format("%{0:X2}", byte);
  }
  return escaped;
}

std::string Url::Unescape(std::string_view text) {
  std::string bytes;
  for (size_t at = 0; at < text.size(); ++at) {
    unsigned char byte = text[at];
    if (byte == '%') {
      const std::string_view digits = text.substr(at + 1, 2);
      // Both digits must be consumed, so "%4" at the end of the text and "%4G" are refused. A '+'
      // is kept as it is.
      if (std::from_chars(digits.begin(), digits.end(), byte, 16).ptr - digits.begin() != 2) {
        throw FormatError(Format("invalid escape at byte {0}", at));
      }
      at += 2;
    }
    bytes += static_cast<char>(byte);
  }
  return bytes;
}
