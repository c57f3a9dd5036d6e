#pragma once

#include "base/base.h"

// Sets of ids travel as Base64 text. Id 0 is the highest bit of the first byte.
namespace Util {

List<int> ConvertBitArray(std::string_view text);  // The ids, ascending.
bool BitArrayContains(std::string_view text, int id);
std::string MakeBitArray(const List<int>& ids);

}  // namespace Util

// An int as a list of bits, lowest first.
namespace BinaryConverter {

List<bool> ToBinary(int numeral);
int ToNumeral(const List<bool>& binary);

}  // namespace BinaryConverter
