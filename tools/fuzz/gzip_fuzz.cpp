#include "fuzz/fuzz.h"

// Any bytes survive both codecs, and no stream inflates past its limit.
void Fuzz(std::string_view input) {
  Require(Gzip::Decompress(Base64::Decode(Base64::Encode(Gzip::Compress(input)))) == input);
  const std::string bytes = input.starts_with("\x1F") ? std::string(input) : Base64::Decode(input);
  Require(Gzip::Decompress(bytes, 4096, Gzip::Truncated::KeepWhatDecoded).size() <= 4096);
}
