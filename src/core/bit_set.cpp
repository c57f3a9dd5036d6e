/*
 * Packs ids into Base64 bit sets and ints into lists of bits, and reads both back. MaskOf fixes
 * the bit order that the three bit-set functions share.
 */
#include "core/bit_set.h"

namespace {

// Id 10 lies in byte 1 under the mask 0x80 >> 2, which is 0x20.
int MaskOf(int id) { return 0x80 >> id % 8; }

}  // namespace

namespace Util {

List<int> ConvertBitArray(std::string_view text) {
  const std::string bytes = Base64::Decode(text);
  List<int> ids;
  for (int id = 0; id < std::ssize(bytes) * 8; ++id) {
    if (bytes[id / 8] & MaskOf(id)) ids.Add(id);
  }
  return ids;
}

bool BitArrayContains(std::string_view text, int id) {
  const std::string bytes = Base64::Decode(text);
  // The range tests must precede the indexing; an id past the end is simply absent.
  return id >= 0 && id / 8 < std::ssize(bytes) && (bytes[id / 8] & MaskOf(id)) != 0;
}

std::string MakeBitArray(const List<int>& ids) {
  std::string bytes;
  for (const int id : ids) {
    if (id < 0) throw ArgumentError("a bit set cannot hold a negative id");
    // New bytes are zero, so skipped ids read as absent.
    if (id / 8 >= std::ssize(bytes)) bytes.resize(id / 8 + 1);
    bytes[id / 8] = static_cast<char>(bytes[id / 8] | MaskOf(id));
  }
  return Base64::Encode(bytes);
}

}  // namespace Util

namespace BinaryConverter {

List<bool> ToBinary(int numeral) {
  List<bool> bits;
  for (int i = 0; i < 32; ++i) bits.Add((numeral >> i & 1) != 0);
  return bits;
}

int ToNumeral(const List<bool>& binary) {
  if (binary.Count() > 32) throw ArgumentError("must be at most 32 bits long");
  // Unsigned, so that bit 31 can be set without signed overflow.
  uint32_t numeral = 0;
  for (int i = 0; i < binary.Count(); ++i) numeral |= uint32_t{binary[i]} << i;
  return static_cast<int>(numeral);
}

}  // namespace BinaryConverter
