/*
 * Holds a picture's pixels in memory, for good or until a device has them, and answers which parts
 * of it are opaque or clear. Every write goes through Touch, which chooses where the bytes land,
 * and then Mark, which keeps bit masks that can answer once the pixels are dropped. Uploaded drops
 * what has been sent, and GivenBack restores it. Writing and growing take a new version number,
 * which makes the cached answers stale. Surfaces that have left their pixels to a device are
 * listed in one set under a mutex, from which DeviceClosing tells the picture keepers what to let
 * go.
 */
#include "platform/render/surface.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/render/gl/gl_device.h"
#include "platform/render/image.h"

namespace {

std::atomic<uint64_t> lastVersion = 0;  // art may be made on a worker

// The surfaces whose pixels are on a device alone.
std::mutex heldMutex;
std::unordered_set<Surface*> heldOnDevice;

// Made before the first keeper, so that it outlasts the keepers that live until the program ends.
std::vector<PictureKeeper*>& Keepers() {
  static std::vector<PictureKeeper*> keepers;
  return keepers;
}

}  // namespace

// One counter serves all surfaces, so no two of them ever share a version.
uint64_t Surface::NextVersion() { return ++lastVersion; }

Surface::Surface(int width, int height, int channels, Keep keep)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      uvRows_(height_),
      channels_(channels),
      keep_(keep),
      version_(NextVersion()) {}

Surface::Surface(const Image& image, Keep keep) : Surface(image.width, image.height, 4, keep) { Write(0, 0, image); }

// Texture coordinates are shares of uvRows from the start, not of the rows there are yet. With 256
// rows of 2048, row 128 lies at 0.0625 both before and after the surface grows.
std::unique_ptr<Surface> Surface::Growing(int width, int rows, int uvRows, Keep keep, int channels) {
  auto surface = std::make_unique<Surface>(width, rows, channels, keep);
  surface->uvRows_ = std::max(uvRows, surface->height_);
  return surface;
}

// Rows are added after the existing ones, so pixels and mask bits already there keep their
// offsets. New rows are transparent: zero bytes, opaque bits off, clear bits on. Pixels or masks
// that are still empty stay so, since Touch and Mark size them by the height when they first need
// them.
void Surface::Grow(int rows) {
  if (rows <= height_) return;
  if (rows > uvRows_) throw std::out_of_range("A surface grows past the rows its texture coordinates stand for");
  const size_t words = static_cast<size_t>(width_ + 63) / 64;
  if (!pixels_.empty()) pixels_.resize(static_cast<size_t>(width_) * rows * channels_);
  if (!opaqueMask_.empty()) {
    opaqueMask_.resize(words * rows, 0);
    clearMask_.resize(words * rows, ~uint64_t{0});
  }
  height_ = rows;
  version_ = NextVersion();
}

Surface::~Surface() {
  // Zero is taken to mean that the surface is not in the set, which spares it the lock.
  if (uploadedTo_ != 0) {
    const std::lock_guard lock(heldMutex);
    heldOnDevice.erase(this);
  }
  GlDevice::Release(*this);
}

// The list is a copy made under the lock. Its pointers are good only as long as the surfaces live,
// which the lock no longer guards once this returns.
std::vector<Surface*> Surface::HeldOnlyBy(int device) {
  const std::lock_guard lock(heldMutex);
  std::vector<Surface*> held;
  for (Surface* surface : heldOnDevice) {
    if (surface->uploadedTo_ == device) held.push_back(surface);
  }
  return held;
}

size_t Surface::BytesHeld() const {
  size_t bytes = pixels_.capacity() + (opaqueMask_.capacity() + clearMask_.capacity()) * sizeof(uint64_t);
  for (const Block& block : waiting_) bytes += block.bytes.capacity();
  return bytes;
}

// Returns where the block's first row goes and the distance in bytes between rows. While the whole
// picture is in memory that is a place within it, and the rows touched become dirty; after an
// upload that dropped the pixels it is a separate waiting block, packed without gaps. The caller
// fills the rows before it calls Mark, which reads them.
Surface::Rows Surface::Touch(int x, int y, int width, int height) {
  if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > width_ || y + height > height_) {
    throw std::out_of_range("A block of pixels lies outside its texture");
  }
  version_ = NextVersion();
  // Until the first upload the pixels are kept whole either way, so that a surface filled before any device exists
  // goes up in one piece.
  if (keep_ == Keep::Pixels || uploadedTo_ == 0) {
    pixels_.resize(static_cast<size_t>(width_) * height_ * channels_);
    // An empty range must not pull the start down to 0, so this is worked out before the end
    // moves. Rows 10 to 20 and then 40 to 50 give 10 to 50; straight after an upload, 40 to 50
    // stands alone.
    dirtyBegin_ = dirtyEnd_ > dirtyBegin_ ? std::min(dirtyBegin_, y) : y;
    dirtyEnd_ = std::max(dirtyEnd_, y + height);
    const size_t stride = static_cast<size_t>(width_) * channels_;
    return {pixels_.data() + y * stride + static_cast<size_t>(x) * channels_, stride};
  }
  Block& block = waiting_.emplace_back(Block{x, y, width, height, {}});
  block.bytes.resize(static_cast<size_t>(width) * height * channels_);
  return {block.bytes.data(), static_cast<size_t>(width) * channels_};
}

// Surfaces that keep their pixels answer from those and need no masks.
void Surface::Mark(int x, int y, int width, int height, Rows rows) {
  if (keep_ == Keep::Pixels || channels_ != 4) return;
  const size_t words = static_cast<size_t>(width_ + 63) / 64;
  if (opaqueMask_.empty()) {
    opaqueMask_.assign(words * height_, 0);
    clearMask_.assign(words * height_, ~uint64_t{0});  // what is never written stays transparent
  }
  // A word of bits at a time: the block's pixels that fall in it, and the rest of it as it was.
  for (int row = 0; row < height; ++row) {
    const uint8_t* line = rows.first + row * rows.stride;
    uint64_t* opaque = &opaqueMask_[(y + row) * words];
    uint64_t* clear = &clearMask_[(y + row) * words];
    for (int column = x; column < x + width;) {
      const int first = column % 64;
      // For columns 60 to 69 the first pass takes 4 bits from bit 60 of word 0, the second 6 bits
      // from bit 0 of word 1.
      const int count = std::min(64 - first, x + width - column);
      uint64_t opaqueBits = 0;
      uint64_t clearBits = 0;
      for (int i = 0; i < count; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, line + static_cast<size_t>(column - x + i) * 4, 4);
        opaqueBits |= static_cast<uint64_t>(line[static_cast<size_t>(column - x + i) * 4 + 3] == 255) << (first + i);
        // All four bytes must be zero: a pixel of alpha 0 that still has colour would add light
        // when premultiplied colours are blended.
        clearBits |= static_cast<uint64_t>(pixel == 0) << (first + i);
      }
      // A full word is a case of its own, because shifting a 64-bit value by 64 is undefined.
      const uint64_t written = (count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1) << first;
      const size_t word = static_cast<size_t>(column) / 64;
      opaque[word] = (opaque[word] & ~written) | opaqueBits;
      clear[word] = (clear[word] & ~written) | clearBits;
      column += count;
    }
  }
}

void Surface::Uploaded() {
  dirtyBegin_ = dirtyEnd_ = 0;
  waiting_.clear();
  waiting_.shrink_to_fit();
  if (keep_ == Keep::Pixels) return;
  if (uploadedTo_ == 0) {
    const std::lock_guard lock(heldMutex);
    // Only the first upload adds the surface; later ones find uploadedTo_ set already.
    heldOnDevice.insert(this);
  }
  uploadedTo_ = device_;
  // Swapping with an empty vector frees the memory, which clear would keep.
  std::vector<uint8_t>().swap(pixels_);  // the masks have kept what the batches ask of them
}

// The pixels must cover the surface's whole present size, since the waiting blocks are copied into
// them unchecked. Afterwards the surface is as if never uploaded: writes go into the whole picture
// again, and every row is dirty. The version stays, because the contents are those it already
// stood for.
void Surface::GivenBack(std::vector<uint8_t> pixels) {
  {
    const std::lock_guard lock(heldMutex);
    heldOnDevice.erase(this);
  }
  uploadedTo_ = 0;
  pixels_ = std::move(pixels);
  // What was written since the upload goes over the pixels, as the device would have had it.
  const size_t stride = static_cast<size_t>(width_) * channels_;
  // Blocks go over in the order they were written, so where two overlap the later one wins.
  for (const Block& block : waiting_) {
    const size_t rowBytes = static_cast<size_t>(block.width) * channels_;
    for (int row = 0; row < block.height; ++row) {
      std::memcpy(&pixels_[(block.y + row) * stride + static_cast<size_t>(block.x) * channels_],
                  &block.bytes[row * rowBytes], rowBytes);
    }
  }
  waiting_.clear();
  dirtyBegin_ = 0;
  dirtyEnd_ = height_;
}

// Takes rows packed without gaps and copies them as they are; unlike the overload for an Image, it
// does not multiply colour by alpha.
void Surface::Write(int x, int y, int width, int height, const uint8_t* block) {
  const Rows out = Touch(x, y, width, height);
  const size_t rowBytes = static_cast<size_t>(width) * channels_;
  for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
    std::memcpy(out.first + row * out.stride, block + row * rowBytes, rowBytes);
  }
  Mark(x, y, width, height, out);
}

// Here x and y are the corner of the image itself, so the margin must fit around it or Touch
// throws. The margin repeats the edge pixels, which keeps filtering at the border from mixing in a
// neighbour. Four bytes are written for each pixel, so the surface must have four channels.
void Surface::Write(int x, int y, const Image& image, int margin) {
  if (image.Empty()) return;
  const int width = image.width + 2 * margin;
  const int height = image.height + 2 * margin;
  const Rows out = Touch(x - margin, y - margin, width, height);
  for (int row = -margin; row < image.height + margin; ++row) {
    const uint8_t* source = image.At(0, std::clamp(row, 0, image.height - 1));
    uint8_t* pixels = out.first + static_cast<size_t>(row + margin) * out.stride;
    for (int column = -margin; column < image.width + margin; ++column, pixels += 4) {
      const uint8_t* pixel = source + std::clamp(column, 0, image.width - 1) * 4;
      for (int channel = 0; channel < 3; ++channel) {
        // Adding 127 rounds to the nearest: 150 at alpha 200 is 30000 / 255 = 117.6, stored as
        // 118.
        pixels[channel] = static_cast<uint8_t>((pixel[channel] * pixel[3] + 127) / 255);
      }
      pixels[3] = pixel[3];
    }
  }
  Mark(x - margin, y - margin, width, height, out);
}

namespace {

// Each side gets 16 bits, so boxes are told apart only while their sides lie within 0 to 65535.
// Both callers clip the box to the surface first.
uint64_t KeyOf(const PixelBox& block) {
  return static_cast<uint64_t>(static_cast<uint16_t>(block.left)) |
         static_cast<uint64_t>(static_cast<uint16_t>(block.bottom)) << 16 |
         static_cast<uint64_t>(static_cast<uint16_t>(block.right)) << 32 |
         static_cast<uint64_t>(static_cast<uint16_t>(block.top)) << 48;
}

}  // namespace

// The block must be clipped already, as the mask is read unchecked. An empty block would count as
// all set, so both callers turn one away beforehand.
bool Surface::AllSet(const std::vector<uint64_t>& mask, const PixelBox& block) const {
  const size_t words = static_cast<size_t>(width_ + 63) / 64;
  for (int row = block.bottom; row < block.top; ++row) {
    const uint64_t* line = &mask[row * words];
    for (int column = block.left; column < block.right;) {
      const int bit = column % 64;
      const int bits = std::min(64 - bit, block.right - column);
      const uint64_t wanted = (bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1) << bit;
      if ((line[column / 64] & wanted) != wanted) return false;
      column += bits;
    }
  }
  return true;
}

// False also stands for not known: a surface without four channels, one with nothing to read, or a
// block wholly outside it.
bool Surface::IsOpaque(const PixelBox& block) const {
  const bool masked = keep_ == Keep::UntilUploaded;
  if (channels_ != 4 || (masked ? opaqueMask_.empty() : pixels_.empty())) return false;
  const PixelBox inside = block.Intersection({0, 0, width_, height_});
  if (inside.IsEmpty()) return false;
  if (opaqueVersion_ != version_) {
    opaqueVersion_ = version_;
    opaqueBlocks_.clear();
  }
  // Every batch of a frame asks about its block again in the next frame.
  const auto [known, added] = opaqueBlocks_.emplace(KeyOf(inside), true);
  if (!added) return known->second;
  bool opaque = masked ? AllSet(opaqueMask_, inside) : true;
  for (int row = inside.bottom; row < inside.top && opaque && !masked; ++row) {
    const uint8_t* pixel = pixels_.data() + (static_cast<size_t>(row) * width_ + inside.left) * 4;
    for (int column = inside.left; column < inside.right; ++column, pixel += 4) {
      if (pixel[3] != 255) {
        opaque = false;
        break;
      }
    }
  }
  known->second = opaque;
  return opaque;
}

bool Surface::IsOpaqueBetween(Vec2 leastUv, Vec2 mostUv) const {
  // Mipmaps and repeating bring in pixels from beyond the range, so then the whole surface has to
  // be opaque.
  if (mipmaps || (repeat && (leastUv.x < 0 || leastUv.y < 0 || mostUv.x > 1 || mostUv.y > 1)))
    return IsOpaque({0, 0, width_, height_});
  // Clamping comes before the cast, because converting a float outside the range of int is
  // undefined.
  const auto texel = [](float uv, int size) {
    return static_cast<int>(std::clamp(uv * static_cast<float>(size), -1.0f, static_cast<float>(size) + 1));
  };
  // The block is widened for the neighbours that filtering reads. On a width of 100, 0.25 to 0.5
  // becomes columns 24 up to, but not including, 52.
  return IsOpaque({texel(leastUv.x, width_) - 1, texel(leastUv.y, uvRows_) - 1, texel(mostUv.x, width_) + 2,
                   texel(mostUv.y, uvRows_) + 2});
}

// Mipmaps and repeat are not considered here: the answer is for the range and its near neighbours
// alone. Mixed is also returned when nothing is known, as it promises neither opaque nor clear
// pixels.
Surface::Cover Surface::CoverBetween(Vec2 leastUv, Vec2 mostUv) const {
  const bool masked = keep_ == Keep::UntilUploaded;
  if (channels_ != 4 || (masked ? opaqueMask_.empty() : pixels_.empty())) return Cover::Mixed;
  const auto texel = [](float uv, int size) {
    return static_cast<int>(std::clamp(uv * static_cast<float>(size), -1.0f, static_cast<float>(size) + 1));
  };
  const PixelBox block = PixelBox{texel(leastUv.x, width_) - 1, texel(leastUv.y, uvRows_) - 1,
                                  texel(mostUv.x, width_) + 2, texel(mostUv.y, uvRows_) + 2}
                             .Intersection({0, 0, width_, height_});
  if (block.IsEmpty()) return Cover::Mixed;
  if (coverVersion_ != version_) {
    coverVersion_ = version_;
    covers_.clear();
  }
  const uint64_t key = KeyOf(block);
  if (const auto known = covers_.find(key); known != covers_.end()) return known->second;
  if (masked) {
    const Cover cover = AllSet(opaqueMask_, block)  ? Cover::Opaque
                        : AllSet(clearMask_, block) ? Cover::Clear
                                                    : Cover::Mixed;
    covers_.emplace(key, cover);
    return cover;
  }
  bool anyClear = false;
  bool anyOpaque = false;
  for (int row = block.bottom; row < block.top && !(anyClear && anyOpaque); ++row) {
    const uint8_t* pixel = pixels_.data() + (static_cast<size_t>(row) * width_ + block.left) * 4;
    for (int column = block.left; column < block.right; ++column, pixel += 4) {
      anyClear = anyClear || std::memcmp(pixel, "\0\0\0\0", 4) == 0;
      anyOpaque = anyOpaque || pixel[3] == 255;
      // A pixel that is neither opaque nor all zero settles the matter, so it sets both flags,
      // which means Mixed and ends the search after this row.
      if (pixel[3] != 255 && std::memcmp(pixel, "\0\0\0\0", 4) != 0) anyClear = anyOpaque = true;
    }
  }
  const Cover cover = anyClear && anyOpaque ? Cover::Mixed : anyOpaque ? Cover::Opaque : Cover::Clear;
  covers_.emplace(key, cover);
  return cover;
}

PictureKeeper::PictureKeeper() { Keepers().push_back(this); }

PictureKeeper::~PictureKeeper() { std::erase(Keepers(), this); }

void PictureKeeper::DeviceClosing(int device) {
  std::unordered_set<const Surface*> gone;
  for (Surface* surface : Surface::HeldOnlyBy(device)) gone.insert(surface);
  if (gone.empty()) return;
  // A keeper may make or drop others while it lets go.
  for (PictureKeeper* keeper : std::vector(Keepers())) {
    // A keeper that is no longer listed may have been destroyed by an earlier LetGo, so its
    // pointer in the copy must not be followed.
    if (std::ranges::find(Keepers(), keeper) != Keepers().end()) keeper->LetGo(gone);
  }
}
