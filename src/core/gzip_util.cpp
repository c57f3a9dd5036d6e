/*
 * Turns text into Base64 of gzip data and back. Unzip accepts more than Zip writes: DecodeText
 * looks for a byte-order mark, converts UTF-16 or UTF-32 to UTF-8, and repairs what is invalid.
 */
#include "core/gzip_util.h"

namespace {

using namespace std::string_view_literals;

enum class ByteOrder { Little, Big };

template <class Unit>
std::basic_string<Unit> ReadUnits(std::string_view bytes, ByteOrder order) {
  std::basic_string<Unit> units;
  for (; bytes.size() >= sizeof(Unit); bytes.remove_prefix(sizeof(Unit))) {
    uint32_t unit = 0;
    for (size_t i = 0; i < sizeof(Unit); ++i) {
      // The most significant byte is shifted in first, so little-endian units are read from their
      // end: 41 00 becomes 0x0041.
      unit = unit << 8 | static_cast<uint8_t>(bytes[order == ByteOrder::Big ? i : sizeof(Unit) - 1 - i]);
    }
    units.push_back(static_cast<Unit>(unit));
  }
  // Left-over bytes too few for a unit become one replacement character.
  if (!bytes.empty()) units.push_back(0xFFFD);
  return units;
}

std::string FromUtf32(std::string_view bytes, ByteOrder order) {
  std::u32string codePoints = ReadUnits<char32_t>(bytes, order);
  const auto isInvalid = [](char32_t point) { return point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF); };
  std::ranges::replace_if(codePoints, isInvalid, U'\uFFFD');
  return Text::FromCodePoints(codePoints);
}

// UTF-8, unless a byte-order mark says otherwise.
std::string DecodeText(std::string bytes) {
  const std::string_view view = bytes;
  // The UTF-32 little-endian mark begins with the UTF-16 one, so it must be tested first. The sv
  // suffix keeps the zeros, at which a plain literal would end.
  if (view.starts_with("\xFF\xFE\0\0"sv)) return FromUtf32(view.substr(4), ByteOrder::Little);
  if (view.starts_with("\0\0\xFE\xFF"sv)) return FromUtf32(view.substr(4), ByteOrder::Big);
  if (view.starts_with("\xFF\xFE")) return Text::FromUtf16(ReadUnits<char16_t>(view.substr(2), ByteOrder::Little));
  if (view.starts_with("\xFE\xFF")) return Text::FromUtf16(ReadUnits<char16_t>(view.substr(2), ByteOrder::Big));
  // Without its mark the text still goes through the validity check below.
  if (view.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  if (!Text::IsValid(bytes)) return Text::Repair(bytes);
  return bytes;
}

}  // namespace

namespace GzipUtil {

std::string Zip(std::string_view text) {
  return Base64::Encode(Text::IsValid(text) ? Gzip::Compress(text) : Gzip::Compress(Text::Repair(text)));
}

std::string Unzip(std::string_view encoded) {
  // Data cut short may end inside a character, which DecodeText then repairs.
  return DecodeText(Gzip::Decompress(Base64::Decode(encoded), Gzip::kDefaultLimit, Gzip::Truncated::KeepWhatDecoded));
}

}  // namespace GzipUtil
