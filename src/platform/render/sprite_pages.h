#pragma once

#include <map>
#include <unordered_map>

#include "platform/render/skyline_packer.h"
#include "platform/render/surface.h"
#include "platform/scene/geometry.h"

struct SpriteEntry;

// Where a picture's pixels are for this frame.
struct TextureRegion {
  Surface* surface = nullptr;  // Null when there is nothing to draw.
  Rect uv{0, 1, 1, -1};        // From the lower left corner; surfaces keep their top row first.
};

// The built-in vector pictures, rasterised at about the size they are shown at and packed into shared pages, so that
// they are sharp in every window and a screen takes few batches. A page's texture holds only the rows that its
// pictures have reached, doubling them as it fills. A picture that comes out all of one colour keeps only a few
// pixels of it, since it reads the same at any size. The pages and pictures whose pixels only a closing device holds
// are let go, and rasterised again when they are next shown. The pictures that a bake asks for first lie on a page of
// their own, so that a page the screens fill is not held by them, nor theirs by the screens.
class SpritePages final : public PictureKeeper {
 public:
  static SpritePages& Shared();
  explicit SpritePages(int pageSize = 2048, size_t budgetPixels = size_t{24} << 20);

  // `scale` is the wanted pixels per design unit. `most` is the size in pixels that the whole picture can cover of the
  // window (its drawn rectangle's, each side at most the window's; none where it is not known): it is never rasterised
  // larger than that on both sides, within the step of a level. A picture that is growing or shrinking makes do with a
  // nearby size until it settles. Of the pictures too large for a page, a frame rasterises a few: the others make do
  // with the size they have, or a quarter of the side on a page, until a later frame. One that cannot be read is logged
  // once and stays empty.
  TextureRegion Get(const SpriteEntry& entry, float scale, Vec2 most = {});

  // Starts afresh when over budget, which makes earlier regions invalid; when one screen's pictures overfill the pages,
  // they are rasterised coarser until they fit. A page none of whose pictures has been shown for a while lets go, and
  // so does a picture too large for a page not shown for as long: they are rasterised again when they are next shown.
  // A picture too large for a page, once shown at another size for a while, lets the size it outgrew go; one that no
  // device has drawn and that has not been asked for for a few frames, such as one of a screen that a cover then hid,
  // lets its pixels go at once. With `exact`, nothing makes do this frame.
  void BeginFrame(bool exact = false);
  // An exact frame drawn into a picture that keeps it, such as the table's card faces: what it rasterises goes onto the
  // bake's own page, of half the rows and counted by the rows it has, which lets go once no frame has shown its
  // pictures for a while as any page does; the next bake rasterises them again. What that page has no room for goes
  // onto the screens' pages.
  void BeginBake();
  size_t PixelsHeld() const { return pixelsHeld_; }
  size_t Rasterised() const { return rasterised_; }  // pictures, since the pages were made

 private:
  struct Page {
    std::unique_ptr<Surface> surface;
    SkylinePacker packer;
    bool baked = false;
  };
  struct Wish {
    int64_t since = 0;  // Frames.
    int64_t last = 0;
  };
  // Sizes go by levels, each the square root of 2 larger than the one before; level 0 is one pixel a unit.
  struct Picture {
    std::map<int, TextureRegion> levels;
    std::map<int, Wish> wishes;
    std::map<int, int64_t> shown;  // the last frame that each level was handed out in
    bool broken = false;
    // A picture too large for a page let go for not being shown: when it is shown again it is rasterised as it was in
    // that frame, however many others are, since it was sharp when last seen.
    bool idled = false;
  };

  bool HasSettled(Picture& picture, int level) const;
  TextureRegion Shown(Picture& picture, int level);
  // Frees the pictures too large for a page at sizes that another size of theirs has replaced a while ago.
  void ForgetOutgrownLoners();
  // Frees those too large for a page that wait for their first upload and have not been asked for for a while.
  void ForgetUnsentLoners();
  // Frees the pages none of whose pictures has been shown for a while, such as those of a screen left long ago, and the
  // pictures too large for a page not shown for as long, such as the title's: a page grown to its full size holds as
  // much of the device's memory as the window's picture several times over, and a large picture as much as the window.
  void ForgetIdle();
  void ForgetLoner(Picture& picture, int level);
  TextureRegion Store(const Image& image);
  // Whether the picture at that level is too large for a page, as Store judges it.
  bool IsLoner(const SpriteEntry& entry, int level) const;
  void LetGo(const std::unordered_set<const Surface*>& gone) override;
  // What the budget counts of a page: a screen's page as it will be when full, a bake's by the rows it has, since a
  // bake fills what it needs at once.
  size_t Counted(const Page& page) const;

  int pageSize_;
  size_t budgetPixels_;
  size_t pixelsHeld_ = 0;
  int64_t frame_ = 0;
  int64_t cleared_ = -(int64_t{1} << 40);  // the frame the pages last started afresh
  int coarser_ = 0;                        // levels below the wanted ones, while a screen overfills the pages
  size_t rasterised_ = 0;
  int lonersThisFrame_ = 0;  // rasterised since the frame began
  bool exact_ = true;
  bool baking_ = false;
  std::vector<Page> pages_;
  std::vector<std::unique_ptr<Surface>> loners_;  // Too large to share a page.
  // The loners that may still wait for their first upload, by picture and level.
  std::vector<std::pair<const SpriteEntry*, int>> unsent_;
  std::unordered_map<const SpriteEntry*, Picture> pictures_;
};
