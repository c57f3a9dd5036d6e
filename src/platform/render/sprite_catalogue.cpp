/*
 * Reads the tab-separated list of built-in pictures into entries and an index from names to them.
 * The constructor passes each row that is not empty, after the header, to ParseRow; Find then only
 * consults the index, and Rasterize loads an entry's file at the size asked for. The index holds
 * positions, not pointers, because the entries move as their vector grows.
 */
#include "platform/render/sprite_catalogue.h"

namespace {

constexpr std::string_view kDefaultAtlas = "UI";

// The columns are path, file, width, height and the left, top, right and bottom border.
SpriteEntry ParseRow(std::string_view row, const std::string& folder) {
  const List<std::string> cells = Text::Split(row, '\t');
  const size_t slash = cells[0].rfind('/');
  if (cells.Count() != 8 || slash == std::string::npos) throw FormatError("expected Atlas/name and 7 more columns");
  const auto number = [&](int column) { return static_cast<float>(Text::ParseDouble(cells[column])); };
  return {.atlas = cells[0].substr(0, slash),
          .name = cells[0].substr(slash + 1),
          .file = File::JoinInside(folder, cells[1]),
          .width = number(2),
          .height = number(3),
          .border = {number(4), number(5), number(6), number(7)}};
}

}  // namespace

Image SpriteEntry::Rasterize(float scale) const {
  // A side never falls to nothing: 3 units at scale 0.1 are 0.3 pixels, which round to 0 and are
  // raised to 1.
  const auto pixels = [scale](float units) { return std::max(1, ToInt32(RoundHalfAway(units * scale))); };
  return LoadImage(file, pixels(width), pixels(height));
}

const SpriteCatalogue& SpriteCatalogue::BuiltIn() {
  static const SpriteCatalogue catalogue(Paths::BuildDir() + "/assets/sprites.tsv");
  return catalogue;
}

SpriteCatalogue::SpriteCatalogue(const std::string& path) {
  const std::string folder = path.substr(0, path.rfind('/'));
  const List<std::string> rows = Text::Split(File::Read(path), '\n');
  for (int index = 1; index < rows.Count(); ++index) {  // The first row names the columns.
    if (rows[index].empty()) continue;
    try {
      entries_.push_back(ParseRow(rows[index], folder));
    } catch (const Error& error) {
      throw FormatError(Format("{0}:{1}: {2}", path, index + 1, error.what()));
    }
    const SpriteEntry& entry = entries_.back();
    byPath_[entry.Path()] = entries_.size() - 1;
    // The first entry with a bare name keeps it, unless a later one from the default atlas takes
    // it over.
    if (entry.atlas == kDefaultAtlas || !byPath_.contains(entry.name)) byPath_[entry.name] = entries_.size() - 1;
  }
}

const SpriteEntry* SpriteCatalogue::Find(std::string_view path) const {
  const auto found = byPath_.find(std::string(path));
  return found == byPath_.end() ? nullptr : &entries_[found->second];
}

const SpriteEntry* SpriteCatalogue::Find(std::string_view atlas, std::string_view name) const {
  return Find(std::string(atlas).append("/").append(name));
}
