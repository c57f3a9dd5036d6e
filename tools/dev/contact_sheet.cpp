#include <iostream>

#include "dev/commands.h"
#include "platform/render/sprite_catalogue.h"
#include "platform/render/text/font.h"

namespace {

constexpr int kSheetWidth = 1600;
constexpr int kGap = 8;
constexpr int kCaptionEm = 11;
constexpr int kCaptionHeight = 28;  // two lines: atlas and name
constexpr std::array<uint8_t, 4> kBackground{0x2A, 0x23, 0x50, 0xFF};

Image WhiteLetter(const GlyphBitmap& glyph) {
  Image letter(glyph.width, glyph.height);
  std::ranges::fill(letter.pixels, 0xFF);
  for (size_t i = 0; i < glyph.coverage.size(); ++i) letter.pixels[i * 4 + 3] = glyph.coverage[i];
  return letter;
}

// Centred on `centre`, and shrunk to fit `room`.
void DrawCaption(Image& sheet, const std::string& text, int centre, int baseline, int room) {
  Font& font = Font::Get(FontWeight::Regular);
  float ems = 0;
  for (const char letter : text) ems += font.Advance(letter);
  const int size = Clamp(ToInt32(room / ems), 6, kCaptionEm);
  float pen = centre - ems * size / 2;
  for (const char letter : text) {
    const GlyphBitmap glyph = font.Rasterize(letter, size);
    sheet.Draw(WhiteLetter(glyph), ToInt32(pen + 0.5f) + glyph.left, baseline - glyph.top);
    pen += font.Advance(letter) * size;
  }
}

}  // namespace

int ContactSheet(const std::string& pattern, int cell, const std::string& png_path) {
  const Pattern wanted(pattern);
  List<const SpriteEntry*> sprites;
  for (const SpriteEntry& sprite : SpriteCatalogue::BuiltIn().Entries()) {
    if (wanted.IsMatch(sprite.Path())) sprites.Add(&sprite);
  }
  if (sprites.Empty()) {
    std::cerr << "No sprite matches " << pattern << "\n";
    return 1;
  }

  const int column_width = cell + kGap, row_height = cell + kCaptionHeight + kGap;
  const int columns = std::min(kSheetWidth / column_width, sprites.Count());
  Image sheet(columns * column_width + kGap, (sprites.Count() + columns - 1) / columns * row_height + kGap);
  for (size_t i = 0; i < sheet.pixels.size(); ++i) sheet.pixels[i] = kBackground[i % 4];

  for (int i = 0; i < sprites.Count(); ++i) {
    const SpriteEntry& sprite = *sprites[i];
    const Image picture = sprite.Rasterize(cell / std::max(sprite.width, sprite.height));
    const int centre = kGap + i % columns * column_width + cell / 2, top = kGap + i / columns * row_height;
    sheet.Draw(picture, centre - picture.width / 2, top + (cell - picture.height) / 2);
    DrawCaption(sheet, sprite.atlas, centre, top + cell + kCaptionHeight / 2, cell);
    DrawCaption(sheet, sprite.name, centre, top + cell + kCaptionHeight, cell);
  }
  WritePng(sheet, png_path);
  std::cout << sprites.Count() << " sprites in " << png_path << "\n";
  return 0;
}
