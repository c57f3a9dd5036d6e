#include "platform/render/sprite_pages.h"

#include <cstring>

#include "platform/render/sprite_catalogue.h"

namespace {

constexpr int kMargin = 1;
constexpr int kFramesToSettle = 8;
constexpr int kFramesToRecover = 600;  // before an overfull screen tries one step sharper again
constexpr int kMostCoarser = 8;        // steps, each half the pixels
constexpr float kSmallestSide = 16;    // Pixels, of a picture's longer side.
constexpr float kLargestSide = 3000;
constexpr int kFramesToOutgrow = 120;           // before a large picture's size that another has replaced is let go
constexpr int kFramesUnsent = kFramesToSettle;  // before a large picture never drawn and no longer asked for is let go
constexpr int kFirstRows = 256;                 // of a page, which doubles them as it fills
constexpr int kFlatSide = 4;                    // Pixels kept of a picture of one colour.
// Pictures too large for a page that a frame rasterises when it need not be exact: each holds all its pixels until the
// frame's draw uploads it, beside the rasteriser's own copy, so a screen that asks for many at once spreads them.
constexpr int kLonersAFrame = 2;
// Before a page none of whose pictures has been shown is let go: half a minute drawn.
constexpr int kFramesIdle = 1800;

int LevelFor(const SpriteEntry& entry, float scale) {
  const float side = std::max({entry.width, entry.height, 1.0f});
  const float wanted = scale > kSmallestSide / side ? std::min(scale, kLargestSide / side) : kSmallestSide / side;
  const int level = CeilToInt(2 * std::log2(wanted) - 0.1f);               // A hair of magnification does not show.
  return std::min(level, FloorToInt(2 * std::log2(kLargestSide / side)));  // rounding up never passes the largest side
}

// A picture whose pixels are all alike reads the same at every point and under any filtering, so a few of them stand
// for all: a plain square stretched over a table would otherwise keep as many pixels as it covers.
Image Condensed(Image image) {
  const size_t count = image.pixels.size() / 4;
  if (count <= static_cast<size_t>(kFlatSide) * kFlatSide) return image;
  const uint8_t* first = image.pixels.data();
  for (size_t i = 1; i < count; ++i) {
    if (std::memcmp(first, first + 4 * i, 4) != 0) return image;
  }
  Image flat(kFlatSide, kFlatSide);
  for (size_t i = 0; i < flat.pixels.size(); i += 4) std::memcpy(&flat.pixels[i], first, 4);
  return flat;
}

}  // namespace

SpritePages& SpritePages::Shared() {
  static SpritePages pages;
  return pages;
}

SpritePages::SpritePages(int pageSize, size_t budgetPixels) : pageSize_(pageSize), budgetPixels_(budgetPixels) {}

void SpritePages::BeginBake() {
  BeginFrame(true);
  baking_ = true;
}

void SpritePages::BeginFrame(bool exact) {
  ++frame_;
  exact_ = exact;
  baking_ = false;
  lonersThisFrame_ = 0;
  if (frame_ % (kFramesToOutgrow / 4) == 0) {
    ForgetOutgrownLoners();
    ForgetIdle();
  }
  if (!unsent_.empty()) ForgetUnsentLoners();
  if (pixelsHeld_ <= budgetPixels_) {
    if (coarser_ > 0 && frame_ - cleared_ > kFramesToRecover) --coarser_, cleared_ = frame_;
    return;
  }
  // A screen that overfills the pages again soon after they were emptied needs more than they hold: its pictures
  // grow coarser, a step at a time, rather than being rasterised anew every frame.
  if (frame_ - cleared_ <= 2 * kFramesToSettle) coarser_ = std::min(coarser_ + 1, kMostCoarser);
  cleared_ = frame_;
  pictures_.clear();
  pages_.clear();
  loners_.clear();
  unsent_.clear();
  pixelsHeld_ = 0;
}

void SpritePages::ForgetOutgrownLoners() {
  for (auto& [entry, picture] : pictures_) {
    if (picture.levels.size() < 2) continue;
    int64_t latest = 0;
    for (const auto& [level, frame] : picture.shown) latest = std::max(latest, frame);
    for (auto level = picture.levels.begin(); level != picture.levels.end();) {
      const auto loner = std::ranges::find(loners_, level->second.surface, &std::unique_ptr<Surface>::get);
      const int64_t shown = picture.shown[level->first];
      if (loner == loners_.end() || shown == latest || shown > frame_ - kFramesToOutgrow) {
        ++level;
        continue;
      }
      const int gone = level->first;
      ++level;
      ForgetLoner(picture, gone);
    }
  }
}

void SpritePages::ForgetIdle() {
  // Each page holds at least the picture it was made for, and a picture of its own is one, so the latest showing of
  // either is never before it was made.
  std::unordered_map<const Surface*, int64_t> latest;
  for (const Page& page : pages_) latest.emplace(page.surface.get(), 0);
  for (const std::unique_ptr<Surface>& loner : loners_) latest.emplace(loner.get(), 0);
  for (const auto& [entry, picture] : pictures_) {
    for (const auto& [level, region] : picture.levels) {
      const auto page = latest.find(region.surface);
      const auto shown = picture.shown.find(level);
      if (page != latest.end() && shown != picture.shown.end()) page->second = std::max(page->second, shown->second);
    }
  }
  std::unordered_set<const Surface*> idle;
  for (const auto& [page, shown] : latest) {
    if (shown <= frame_ - kFramesIdle) idle.insert(page);
  }
  if (idle.empty()) return;
  for (auto& [entry, picture] : pictures_) {
    for (const auto& [level, region] : picture.levels) {
      const bool loner = std::ranges::find(loners_, region.surface, &std::unique_ptr<Surface>::get) != loners_.end();
      if (loner && idle.contains(region.surface)) picture.idled = true;
    }
  }
  LetGo(idle);
}

void SpritePages::ForgetUnsentLoners() {
  std::erase_if(unsent_, [this](const std::pair<const SpriteEntry*, int>& unsent) {
    const auto found = pictures_.find(unsent.first);
    if (found == pictures_.end()) return true;
    Picture& picture = found->second;
    const auto level = picture.levels.find(unsent.second);
    if (level == picture.levels.end() || !level->second.surface->AwaitsUpload()) return true;
    if (picture.shown[unsent.second] > frame_ - kFramesUnsent) return false;
    ForgetLoner(picture, unsent.second);
    return true;
  });
}

void SpritePages::ForgetLoner(Picture& picture, int level) {
  const Surface* surface = picture.levels.at(level).surface;
  const auto loner = std::ranges::find(loners_, surface, &std::unique_ptr<Surface>::get);
  pixelsHeld_ -= static_cast<size_t>((*loner)->Width()) * (*loner)->Height();
  loners_.erase(loner);
  picture.shown.erase(level);
  picture.levels.erase(level);
}

void SpritePages::LetGo(const std::unordered_set<const Surface*>& gone) {
  const auto isGone = [&gone](const Surface* surface) { return gone.contains(surface); };
  for (auto& [entry, picture] : pictures_) {
    std::erase_if(picture.levels, [&](const auto& level) {
      if (!isGone(level.second.surface)) return false;
      picture.shown.erase(level.first);
      return true;
    });
  }
  std::erase_if(pages_, [&](const Page& page) {
    if (!isGone(page.surface.get())) return false;
    pixelsHeld_ -= Counted(page);
    return true;
  });
  std::erase_if(loners_, [&](const std::unique_ptr<Surface>& loner) {
    if (!isGone(loner.get())) return false;
    pixelsHeld_ -= static_cast<size_t>(loner->Width()) * loner->Height();
    return true;
  });
}

size_t SpritePages::Counted(const Page& page) const {
  const size_t rows = static_cast<size_t>(page.baked ? page.surface->Height() : pageSize_);
  return static_cast<size_t>(pageSize_) * rows;
}

TextureRegion SpritePages::Shown(Picture& picture, int level) {
  picture.shown[level] = frame_;
  return picture.levels.at(level);
}

bool SpritePages::HasSettled(Picture& picture, int level) const {
  auto [found, added] = picture.wishes.try_emplace(level);
  Wish& wish = found->second;
  if (added || wish.last < frame_ - 1) wish.since = frame_;
  wish.last = frame_;
  return frame_ - wish.since >= kFramesToSettle;
}

TextureRegion SpritePages::Get(const SpriteEntry& entry, float scale, Vec2 most) {
  Picture& picture = pictures_[&entry];
  if (picture.broken) return {};
  // Drawn larger than the window, a picture shows no more of itself than the window holds: pixels beyond the size at
  // which its more fully shown side fits only magnify what is out of sight.
  if (most.x > 0 && most.y > 0 && entry.width > 0 && entry.height > 0)
    scale = std::min(scale, std::max(most.x / entry.width, most.y / entry.height));
  const int level = LevelFor(entry, scale * std::exp2(-0.5f * static_cast<float>(coarser_)));
  auto nearest = picture.levels.lower_bound(level);
  // Filtering copes with up to half the size.
  if (nearest != picture.levels.end() && nearest->first <= level + 1) return Shown(picture, nearest->first);

  int wanted = level;
  if (!exact_ && !picture.levels.empty()) {
    if (nearest == picture.levels.end()) --nearest;
    const bool tooCoarse = nearest->first < level - 2;
    if (!HasSettled(picture, level) && !tooCoarse) return Shown(picture, nearest->first);
  }
  if (!exact_ && !picture.idled && lonersThisFrame_ >= kLonersAFrame && IsLoner(entry, level)) {
    if (!picture.levels.empty()) return Shown(picture, nearest->first);
    // Nothing to make do with: a quarter of the side wanted, or less where a page takes no more, until a later frame
    // rasterises the one wanted. It stays on its page, so it is kept small.
    wanted -= 4;
    while (wanted > -40 && IsLoner(entry, wanted)) --wanted;
  }
  try {
    ++rasterised_;
    const TextureRegion stored = picture.levels[wanted] =
        Store(Condensed(entry.Rasterize(std::exp2(static_cast<float>(wanted) / 2))));
    if (!loners_.empty() && stored.surface == loners_.back().get()) {
      unsent_.emplace_back(&entry, wanted);
      ++lonersThisFrame_;
    }
    picture.idled = false;
    return Shown(picture, wanted);
  } catch (const std::exception& error) {
    picture.broken = true;
    Log::Error("{0}: {1}", entry.file, error.what());
    return {};
  }
}

bool SpritePages::IsLoner(const SpriteEntry& entry, int level) const {
  // Rasterize rounds each side to the nearest pixel.
  const float scale = std::exp2(static_cast<float>(level) / 2);
  const auto pixels = [scale](float units) { return std::max(1, ToInt32(RoundHalfAway(units * scale))); };
  const int width = pixels(entry.width) + 2 * kMargin;
  const int height = pixels(entry.height) + 2 * kMargin;
  return width > pageSize_ / 2 || height > pageSize_ / 2 || width * height > pageSize_ * pageSize_ / 16;
}

TextureRegion SpritePages::Store(const Image& image) {
  const int width = image.width + 2 * kMargin;
  const int height = image.height + 2 * kMargin;
  if (width > pageSize_ / 2 || height > pageSize_ / 2 || width * height > pageSize_ * pageSize_ / 16) {
    pixelsHeld_ += static_cast<size_t>(image.width) * image.height;
    return {loners_.emplace_back(std::make_unique<Surface>(image, Surface::Keep::UntilUploaded)).get()};
  }

  // Only the newest of the screens' pages is filled: pictures that appear together then share a page, and so a batch.
  // A bake has one page of its own, of half the rows, which holds nearly all that the table's faces ask for; what finds
  // no room there goes where the screens' pictures go, rather than onto a second page of the bake's that would hold a
  // few pictures in as many rows again. A picture that a page takes is never taller than half a page.
  const auto newest = [this](bool baked) {
    const auto found = std::ranges::find(pages_.rbegin(), pages_.rend(), baked, &Page::baked);
    return found == pages_.rend() ? nullptr : &*found;
  };
  Page* filled = newest(baking_);
  std::optional<SkylinePacker::Spot> spot;
  if (filled) spot = filled->packer.Place(width, height);
  if (!spot && baking_ && filled) {
    filled = newest(false);
    if (filled) spot = filled->packer.Place(width, height);
  }
  if (!spot) {
    const bool baked = baking_ && !newest(true);
    const int uvRows = baked ? pageSize_ / 2 : pageSize_;
    pages_.push_back({Surface::Growing(pageSize_, std::min(kFirstRows, uvRows), uvRows, Surface::Keep::UntilUploaded),
                      SkylinePacker(pageSize_, uvRows), baked});
    filled = &pages_.back();
    pixelsHeld_ += Counted(*filled);
    spot = filled->packer.Place(width, height);
  }
  // The places on a page are shares of its whole size, whatever rows it has yet, so the pictures placed earlier in
  // this frame stay where they were drawn from.
  Surface& page = *filled->surface;
  const size_t counted = Counted(*filled);
  int rows = page.Height();
  while (rows < spot->y + height) rows *= 2;
  page.Grow(std::min(rows, page.UvRows()));
  pixelsHeld_ += Counted(*filled) - counted;
  page.Write(spot->x + kMargin, spot->y + kMargin, image, kMargin);
  const auto share = [](int pixels, int of) { return static_cast<float>(pixels) / static_cast<float>(of); };
  const int across = pageSize_;
  const int down = page.UvRows();
  return {&page,
          {share(spot->x + kMargin, across), share(spot->y + kMargin + image.height, down), share(image.width, across),
           -share(image.height, down)}};
}
