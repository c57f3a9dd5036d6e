#pragma once

#include "base/base.h"
#include "platform/render/shelf_packer.h"
#include "platform/render/surface.h"
#include "platform/render/text/font.h"

// Every glyph drawn so far, as a signed distance field on one texture page. One field serves every size, so text stays
// sharp while it scales or turns, and an outline is only another threshold. The page's texture holds only the rows
// that its glyphs have reached, doubling them as it fills, and a glyph's place is a share of the whole page whatever
// rows it has yet. A closing device that alone holds the
// page's pixels takes the glyphs with it, and they are made again as they are next shown.
class GlyphCache final : public PictureKeeper {
 public:
  static constexpr float kSpread = 0.2f;  // Ems from the edge (value 0.5) to the end of the field (0 or 1).

  // A glyph's quad in ems from the pen, y up, and its place on the page.
  struct Glyph {
    float left = 0, bottom = 0, right = 0, top = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };

  static GlyphCache& Shared();
  explicit GlyphCache(int pageSize = 2048);

  // An empty quad for a glyph without ink, and for the rest of the frame once the page is full.
  Glyph Get(FontWeight weight, char32_t character);
  // Empties a page that ran full, so that it fills again with the glyphs still in use.
  void BeginFrame();
  // Changes when the glyphs handed out before are no longer valid.
  int Generation() const { return generation_; }
  Surface& Page() { return *page_; }
  // The slope of the field, per width of the page.
  float FieldPerUv() const;

 private:
  Glyph Add(FontWeight weight, char32_t character);
  void LetGo(const std::unordered_set<const Surface*>& gone) override;
  void Empty();
  static std::unique_ptr<Surface> NewPage(int pageSize);

  int pageSize_;
  std::unique_ptr<Surface> page_;
  ShelfPacker packer_;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  int generation_ = 0;
  bool full_ = false;
};
