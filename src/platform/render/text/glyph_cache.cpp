/*
 * Keeps a page of glyphs stored as distance fields and tells where each one lies on it. Get makes
 * a glyph on its first request: Add rasterizes it at twice the field's resolution, turns it into a
 * field, packs it and writes it to the page. When the packer finds no room, the page is only
 * marked full, and BeginFrame empties it later. Emptying forgets all places at once and raises the
 * generation, since coordinates given out earlier no longer hold.
 */
#include "platform/render/text/glyph_cache.h"

namespace {

constexpr int kFieldPixelsPerEm = 50;
constexpr int kOversampling = 2;
constexpr int kPadding = static_cast<int>(GlyphCache::kSpread * kFieldPixelsPerEm);
constexpr float kFar = 1e10f;
constexpr int kFirstRows = 256;  // of the page, which doubles them as it fills

// Turns squared distances to the nearest seed in each cell into squared distances to the nearest seed anywhere, one
// line at a time, by taking the lower envelope of the parabolas rooted at the cells.
class DistanceTransform {
 public:
  DistanceTransform(int width, int height)
      : width_(width), height_(height), values_(width + height), roots_(width + height), starts_(width + height + 1) {}

  // Columns first, then rows over their results: the first pass leaves the squared vertical
  // distance in each cell, and the second adds the horizontal part. A column without seeds stays
  // at kFar until the rows reach it.
  void Apply(std::vector<float>& grid) {
    for (int x = 0; x < width_; ++x) ApplyToLine(&grid[x], width_, height_);
    for (int y = 0; y < height_; ++y) ApplyToLine(&grid[static_cast<size_t>(y) * width_], 1, width_);
  }

 private:
  void ApplyToLine(float* line, ptrdiff_t stride, int length) {
    int last = -1;
    for (int i = 0; i < length; ++i) {
      // Copied because the second loop overwrites the line while it still needs the old values.
      values_[i] = line[i * stride];
      if (values_[i] >= kFar) continue;
      float crossing = -kFar;
      for (; last >= 0; --last) {
        const int root = roots_[last];
        // Where the new parabola drops below the last one. Roots 0 and 4, both of value 0, cross
        // at 16 / 8 = 2. If that is not past the start of the last parabola, the last one is
        // hidden everywhere and is dropped.
        crossing = (values_[i] - values_[root] + static_cast<float>(i * i - root * root)) / (2.0f * (i - root));
        if (crossing > starts_[last]) break;
      }
      roots_[++last] = i;
      starts_[last] = last == 0 ? -kFar : crossing;
    }
    // The starts ascend, so the parabola index only moves forward and a line takes linear time. A
    // line without seeds is left as it was.
    for (int i = 0, parabola = 0; i < length && last >= 0; ++i) {
      while (parabola < last && starts_[parabola + 1] < static_cast<float>(i)) ++parabola;
      const int root = roots_[parabola];
      line[i * stride] = values_[root] + static_cast<float>((i - root) * (i - root));
    }
  }

  int width_;
  int height_;
  std::vector<float> values_;
  std::vector<int> roots_;
  std::vector<float> starts_;
};

// The field of an oversampled bitmap, `width` by `height` field pixels including the padding.
std::vector<uint8_t> DistanceField(const GlyphBitmap& bitmap, int width, int height) {
  const int fineWidth = width * kOversampling;
  const int fineHeight = height * kOversampling;
  const int finePadding = kPadding * kOversampling;
  std::vector<float> toInk(static_cast<size_t>(fineWidth) * fineHeight, kFar);
  std::vector<float> toPaper(toInk.size(), 0);
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      const uint8_t coverage = bitmap.coverage[y * bitmap.width + x];
      if (coverage == 0) continue;
      // Partial coverage tells how far the edge is from the middle of the pixel.
      const float depth = static_cast<float>(coverage) / 255 - 0.5f;
      const int cell = (y + finePadding) * fineWidth + x + finePadding;
      // Coverage 51 gives a depth of -0.3: the cell counts as paper, with ink 0.3 away, stored
      // squared as 0.09. Full coverage is no seed for paper at all, so its distance comes from
      // other cells.
      toInk[cell] = depth < 0 ? depth * depth : 0;
      toPaper[cell] = coverage == 255 ? kFar : depth > 0 ? depth * depth : 0;
    }
  }
  DistanceTransform transform(fineWidth, fineHeight);
  transform.Apply(toInk);
  transform.Apply(toPaper);

  std::vector<float> sums(static_cast<size_t>(width) * height);
  for (int y = 0; y < fineHeight; ++y) {
    for (int x = 0; x < fineWidth; ++x) {
      const int cell = y * fineWidth + x;
      // Positive inside the ink and negative outside; the fine cells under one field pixel are
      // summed here and averaged below.
      sums[y / kOversampling * width + x / kOversampling] += std::sqrt(toPaper[cell]) - std::sqrt(toInk[cell]);
    }
  }
  std::vector<uint8_t> field(sums.size());
  for (size_t i = 0; i < sums.size(); ++i) {
    const float depth = sums[i] / (kOversampling * kOversampling) / finePadding;
    // An edge, depth 0, is stored as 128. Depths of one padding or more, inside or outside, end at
    // 255 or 0.
    field[i] = static_cast<uint8_t>(std::clamp(0.5f + depth / 2, 0.0f, 1.0f) * 255 + 0.5f);
  }
  return field;
}

}  // namespace

GlyphCache& GlyphCache::Shared() {
  static GlyphCache cache;
  return cache;
}

std::unique_ptr<Surface> GlyphCache::NewPage(int pageSize) {
  // Texture coordinates count pageSize rows from the start, so those already given out survive the
  // page's growth.
  return Surface::Growing(pageSize, std::min(kFirstRows, pageSize), pageSize, Surface::Keep::UntilUploaded, 1);
}

GlyphCache::GlyphCache(int pageSize) : pageSize_(pageSize), page_(NewPage(pageSize)), packer_(pageSize) {}

GlyphCache::Glyph GlyphCache::Get(FontWeight weight, char32_t character) {
  // Unicode characters need 21 bits, which leaves the weight free from bit 24 up: Bold 'A' is
  // 0x1000041.
  auto [entry, added] = glyphs_.try_emplace(static_cast<uint32_t>(weight) << 24 | character);
  if (added) entry->second = Add(weight, character);
  return entry->second;
}

// The field runs from 0 to 1 over twice the padding, and one unit of texture coordinate spans the
// page's width.
float GlyphCache::FieldPerUv() const { return static_cast<float>(page_->Width()) / (2 * kPadding); }

void GlyphCache::BeginFrame() {
  // Waits for a new frame because Get's earlier answers would show other glyphs once their places
  // were reused.
  if (full_) Empty();
}

void GlyphCache::Empty() {
  glyphs_.clear();
  packer_.Clear();
  ++generation_;
  full_ = false;
}

void GlyphCache::LetGo(const std::unordered_set<const Surface*>& gone) {
  // The page is replaced only if it is among the lost ones; its glyphs are then made again as Get
  // asks for them.
  if (!gone.contains(page_.get())) return;
  Empty();
  page_ = NewPage(pageSize_);
}

GlyphCache::Glyph GlyphCache::Add(FontWeight weight, char32_t character) {
  constexpr int kFinePixelsPerEm = kFieldPixelsPerEm * kOversampling;
  const GlyphBitmap bitmap = Font::Get(weight).Rasterize(character, kFinePixelsPerEm);
  if (bitmap.coverage.empty()) return {};
  // Rounded up, so 31 fine pixels take 16 field pixels, plus the padding on both sides.
  const int width = (bitmap.width + kOversampling - 1) / kOversampling + 2 * kPadding;
  const int height = (bitmap.height + kOversampling - 1) / kOversampling + 2 * kPadding;
  const auto spot = packer_.Place(width, height);
  if (!spot) {
    // Get remembers this empty glyph too, so the character stays blank until the page is emptied.
    full_ = true;
    return {};
  }
  // With a row to spare below the glyph, which its quad's edge filters in as the whole page would have it.
  int rows = page_->Height();
  while (rows < std::min(spot->y + height + 1, pageSize_)) rows *= 2;
  // Grown before the write, as the spot may lie below the present rows. A block ending at row 340
  // takes 256 rows to 512; the cap matters when doubling overshoots the page size.
  page_->Grow(std::min(rows, pageSize_));
  page_->Write(spot->x, spot->y, width, height, DistanceField(bitmap, width, height).data());

  const float page = static_cast<float>(page_->Width());
  Glyph glyph;
  // The quad takes in the padding, hence the spread on each side. Heights count upward from the
  // baseline, so bottom is less than top.
  glyph.left = static_cast<float>(bitmap.left) / kFinePixelsPerEm - kSpread;
  glyph.top = static_cast<float>(bitmap.top) / kFinePixelsPerEm + kSpread;
  glyph.right = glyph.left + static_cast<float>(width) / kFieldPixelsPerEm;
  glyph.bottom = glyph.top - static_cast<float>(height) / kFieldPixelsPerEm;
  glyph.u0 = static_cast<float>(spot->x) / page;
  // Divided by the width, not by Height, which is smaller until the page has grown to its full
  // square.
  glyph.v0 = static_cast<float>(spot->y) / page;
  glyph.u1 = static_cast<float>(spot->x + width) / page;
  glyph.v1 = static_cast<float>(spot->y + height) / page;
  return glyph;
}
