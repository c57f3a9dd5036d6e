#pragma once

#include "base/base.h"

enum class FontWeight { Regular, Bold, Heavy };

// Anti-aliased coverage of one glyph, top row first.
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;  // Pixels from the pen to the first column.
  int top = 0;   // Pixels from the baseline up to the first row.
  std::vector<uint8_t> coverage;
};

// One weight of the game's typeface, backed by fallback faces for the scripts it lacks. Measures are in ems, so they
// hold at every size. Needs no display. Main thread only.
class Font {
 public:
  static constexpr float kLineHeight = 1.2f;
  static constexpr float kBaseline = 0.96f;  // Below the top of a line; centres capitals in it.

  static Font& Get(FontWeight weight);
  ~Font();

  // False when no face has the character; it is then drawn as the typeface's empty box.
  bool Has(char32_t character) { return Lookup(character).provided; }
  float Advance(char32_t character) { return Lookup(character).advance; }
  float Kerning(char32_t left, char32_t right);
  GlyphBitmap Rasterize(char32_t character, int pixelsPerEm);

 private:
  class Face;
  struct Entry {
    Face* face = nullptr;
    float advance = 0;
    bool provided = false;
  };

  explicit Font(FontWeight weight);
  const Entry& Lookup(char32_t character);

  std::vector<std::unique_ptr<Face>> faces_;  // In order of preference.
  std::unordered_map<char32_t, Entry> entries_;
  std::unordered_map<uint64_t, float> kerning_;
};
