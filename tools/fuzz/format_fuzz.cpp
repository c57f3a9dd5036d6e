#include "fuzz/fuzz.h"

// Formats come from translated texts, so any of them may be malformed.
void Fuzz(std::string_view input) {
  Format(input, 0, -1234567, 0.125, 1e300, 5e-324, 1.5f, INT64_MIN, "text", DateTime(2024, 2, 29), true);
}
