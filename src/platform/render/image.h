#pragma once

#include "base/base.h"

// A picture in main memory: 8-bit RGBA with straight (not premultiplied) alpha, top row first, rows tightly packed.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  Image() = default;
  Image(int width, int height);  // Fully transparent.

  bool Empty() const { return pixels.empty(); }
  // The four channels of one pixel. Throws outside the picture.
  uint8_t* At(int x, int y);
  const uint8_t* At(int x, int y) const;

  // Blends `source` over this picture with its top left corner at (x, y); what falls outside is cut off.
  void Draw(const Image& source, int x, int y);
};

// These may be called from any thread. All of them throw an error that says what is wrong with bad input.

// Decodes a PNG or JPEG file's bytes. Nothing else is admitted, since these bytes may come from the network.
Image DecodeImage(std::string_view bytes);
// Draws an SVG document at exactly this size in pixels, keeping its proportions.
Image RasterizeSvg(std::string_view svg, int width, int height);
// Reads a PNG, JPEG or SVG file. The size applies to SVG only; 0 stands for the document's own.
Image LoadImage(const std::string& path, int width = 0, int height = 0);

std::string EncodePng(const Image& image);
// Lossy, and without alpha, which it drops.
std::string EncodeJpeg(const Image& image, int quality = 90);
void WritePng(const Image& image, const std::string& path);
