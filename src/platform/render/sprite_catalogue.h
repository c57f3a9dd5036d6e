#pragma once

#include <unordered_map>

#include "base/base.h"
#include "platform/render/image.h"

// One built-in picture. Its resource path is `atlas + "/" + name`, for example "UI/panel" or "CharImg/warrior_1".
struct SpriteEntry {
  // Nine-slice insets in design units; all zero for a picture that stretches as a whole.
  struct Border {
    float left = 0, top = 0, right = 0, bottom = 0;
  };

  std::string atlas;
  std::string name;
  std::string file;  // Absolute path of the SVG document. Aliases share one file.
  float width = 0;   // Design units.
  float height = 0;
  Border border;

  std::string Path() const { return atlas + "/" + name; }
  // The picture at `scale` pixels to a design unit, each side rounded to the nearest pixel.
  Image Rasterize(float scale) const;
};

// The list of every picture that the build made from assets/art (see docs/art.md). Immutable, so any thread may read.
class SpriteCatalogue {
 public:
  // The catalogue of this build, read on first use.
  static const SpriteCatalogue& BuiltIn();

  // Reads a catalogue file. Throws, with file and line, when it is missing or malformed.
  explicit SpriteCatalogue(const std::string& path);

  // Finds "Atlas/name". A bare name is looked for in the atlas "UI" first and then in the others. Null when absent.
  const SpriteEntry* Find(std::string_view path) const;
  const SpriteEntry* Find(std::string_view atlas, std::string_view name) const;
  const std::vector<SpriteEntry>& Entries() const { return entries_; }

 private:
  std::vector<SpriteEntry> entries_;
  std::unordered_map<std::string, size_t> byPath_;  // Full paths and bare names.
};
