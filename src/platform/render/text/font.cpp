/*
 * Finds, measures and draws single characters through SDL_ttf. Each weight has an ordered list of
 * font files, and Lookup settles once per character which of them serves it; Kerning and Rasterize
 * both start from that choice. Measures are taken at one large size and divided down to ems, while
 * bitmaps are rendered afresh at the size asked for.
 */
#include "platform/render/text/font.h"

#include <SDL_ttf.h>

namespace {

// The library reports whole pixels, so glyphs are measured at a size where that is precise enough.
constexpr int kMeasureSize = 1000;

// The first file has to open or the Font constructor throws; the others may be absent and are then
// passed over. Heavy takes Black from the first family but Bold from the fallbacks.
std::vector<std::string> FaceFiles(FontWeight weight) {
  const std::string root = "/usr/share/fonts/";
  const std::string main = weight == FontWeight::Regular ? "Medium" : weight == FontWeight::Bold ? "Bold" : "Black";
  const std::string fallback = weight == FontWeight::Regular ? "Regular" : "Bold";
  return {root + "truetype/lato/Lato-" + main + ".ttf",
          root + "opentype/noto/NotoSansCJK-" + fallback + ".ttc",
          root + "truetype/noto/NotoSansThai-" + fallback + ".ttf",
          root + "truetype/noto/NotoSans-" + fallback + ".ttf",
          root + "truetype/noto/NotoSansSymbols-" + fallback + ".ttf",
          root + "truetype/noto/NotoSansSymbols2-Regular.ttf"};
}

}  // namespace

// One font file, opened on first use at each size it is asked for.
class Font::Face {
 public:
  explicit Face(std::string file) : file_(std::move(file)) {}
  ~Face() {
    for (auto& [size, font] : sizes_) {
      if (font) TTF_CloseFont(font);
    }
  }

  const std::string& File() const { return file_; }

  // Null when the file is not installed.
  TTF_Font* At(int size) {
    auto [entry, added] = sizes_.try_emplace(size, nullptr);
    // A failed open leaves null in the map, so an absent file is tried once per size and not again
    // for each character.
    if (added) {
      entry->second = TTF_OpenFont(file_.c_str(), size);
      // Hinting would bend outlines to the pixel grid of one size, and measures taken at
      // kMeasureSize would not hold at others.
      if (entry->second) TTF_SetFontHinting(entry->second, TTF_HINTING_NONE);
    }
    return entry->second;
  }

 private:
  std::string file_;
  std::unordered_map<int, TTF_Font*> sizes_;
};

Font& Font::Get(FontWeight weight) {
  static Font fonts[] = {Font(FontWeight::Regular), Font(FontWeight::Bold), Font(FontWeight::Heavy)};
  return fonts[std::clamp(static_cast<int>(weight), 0, 2)];
}

Font::Font(FontWeight weight) {
  if (TTF_Init() != 0) throw std::runtime_error(std::string("Cannot start the font library: ") + TTF_GetError());
  for (std::string& file : FaceFiles(weight)) faces_.push_back(std::make_unique<Face>(std::move(file)));
  if (!faces_[0]->At(kMeasureSize)) throw std::runtime_error("The Lato font is not installed: " + faces_[0]->File());
}

Font::~Font() {
  // Members are destroyed only after this body, yet TTF_CloseFont has to run before TTF_Quit, so
  // the faces go first. SDL_ttf counts its TTF_Init calls, which lets each weight pair its own
  // with one TTF_Quit.
  faces_.clear();
  TTF_Quit();
}

const Font::Entry& Font::Lookup(char32_t character) {
  auto [found, added] = entries_.try_emplace(character);
  Entry& entry = found->second;
  if (!added) return entry;

  // Stays the choice when no face has the character. The constructor has made sure that this face
  // opens at kMeasureSize, so the metrics call below has a font either way.
  entry.face = faces_[0].get();
  for (const auto& face : faces_) {
    TTF_Font* font = face->At(kMeasureSize);
    if (font && TTF_GlyphIsProvided32(font, character)) {
      entry.face = face.get();
      entry.provided = true;
      break;
    }
  }
  int advance = 0;
  TTF_GlyphMetrics32(entry.face->At(kMeasureSize), character, nullptr, nullptr, nullptr, nullptr, &advance);
  // An advance of 580 pixels at size 1000 becomes 0.58 em.
  entry.advance = static_cast<float>(advance) / kMeasureSize;
  return entry;
}

float Font::Kerning(char32_t left, char32_t right) {
  // The left character fills the upper 32 bits, so a pair and its reverse are kept apart. A pair
  // that is not wholly from the first face keeps the 0 stored here.
  auto [found, added] = kerning_.try_emplace(uint64_t{left} << 32 | right, 0.0f);
  Face* main = faces_[0].get();
  if (added && Lookup(left).face == main && Lookup(right).face == main) {
    const int kerning = TTF_GetFontKerningSizeGlyphs32(main->At(kMeasureSize), left, right);
    found->second = static_cast<float>(kerning) / kMeasureSize;
  }
  return found->second;
}

GlyphBitmap Font::Rasterize(char32_t character, int pixelsPerEm) {
  TTF_Font* font = Lookup(character).face->At(pixelsPerEm);
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  if (!font || TTF_GlyphMetrics32(font, character, &minX, &maxX, &minY, &maxY, nullptr) != 0) return {};
  // A shaded glyph is an 8-bit surface whose palette index is the coverage.
  const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      TTF_RenderGlyph32_Shaded(font, character, {255, 255, 255, 255}, {0, 0, 0, 255}), SDL_FreeSurface);
  if (!surface) return {};
  const auto coverageAt = [&surface](int x, int y) {
    return static_cast<const uint8_t*>(surface->pixels)[y * surface->pitch + x];
  };

  // The bounds start inside out: with no inked pixel right stays -1, and a blank such as a space
  // yields an empty bitmap.
  int left = surface->w, right = -1, top = surface->h, bottom = -1;
  for (int y = 0; y < surface->h; ++y) {
    for (int x = 0; x < surface->w; ++x) {
      if (coverageAt(x, y) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < left) return {};

  // The surface is one line of text, grown where the glyph reaches left of the pen or above the ascent.
  const int penX = std::max(0, -minX);
  const int baselineY = std::max(TTF_FontAscent(font), maxY);
  // With minX -3 the pen sits at column 3, so ink starting in column 0 gives a left of -3. With
  // the baseline at row 98 and ink from row 28, top is 70.
  GlyphBitmap bitmap{right - left + 1, bottom - top + 1, left - penX, baselineY - top, {}};
  bitmap.coverage.reserve(static_cast<size_t>(bitmap.width) * bitmap.height);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) bitmap.coverage.push_back(coverageAt(x, y));
  }
  return bitmap;
}
