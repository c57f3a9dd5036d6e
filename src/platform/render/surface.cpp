#include "platform/render/surface.h"

#include <atomic>
#include <cstring>

#include "platform/render/gl/gl_device.h"
#include "platform/render/image.h"

namespace {

std::atomic<uint64_t> lastVersion = 0;  // art may be made on a worker

}  // namespace

uint64_t Surface::NextVersion() { return ++lastVersion; }

Surface::Surface(int width, int height, int channels)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), channels_(channels), version_(NextVersion()) {}

Surface::Surface(const Image& image) : Surface(image.width, image.height) { Write(0, 0, image); }

Surface::~Surface() { GlDevice::Release(*this); }

uint8_t* Surface::Touch(int x, int y, int width, int height) {
  if (x < 0 || y < 0 || x + width > width_ || y + height > height_) {
    throw std::out_of_range("A block of pixels lies outside its texture");
  }
  pixels_.resize(static_cast<size_t>(width_) * height_ * channels_);
  version_ = NextVersion();
  dirtyBegin_ = dirtyEnd_ > dirtyBegin_ ? std::min(dirtyBegin_, y) : y;
  dirtyEnd_ = std::max(dirtyEnd_, y + height);
  return pixels_.data() + (static_cast<size_t>(y) * width_ + x) * channels_;
}

void Surface::Write(int x, int y, int width, int height, const uint8_t* block) {
  uint8_t* out = Touch(x, y, width, height);
  const size_t rowBytes = static_cast<size_t>(width) * channels_;
  for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
    std::memcpy(out + row * width_ * channels_, block + row * rowBytes, rowBytes);
  }
}

void Surface::Write(int x, int y, const Image& image, int margin) {
  if (image.Empty()) return;
  uint8_t* corner = Touch(x - margin, y - margin, image.width + 2 * margin, image.height + 2 * margin);
  for (int row = -margin; row < image.height + margin; ++row) {
    const uint8_t* source = image.At(0, std::clamp(row, 0, image.height - 1));
    uint8_t* out = corner + static_cast<size_t>(row + margin) * width_ * 4;
    for (int column = -margin; column < image.width + margin; ++column, out += 4) {
      const uint8_t* pixel = source + std::clamp(column, 0, image.width - 1) * 4;
      for (int channel = 0; channel < 3; ++channel) {
        out[channel] = static_cast<uint8_t>((pixel[channel] * pixel[3] + 127) / 255);
      }
      out[3] = pixel[3];
    }
  }
}

namespace {

uint64_t KeyOf(const PixelBox& block) {
  return static_cast<uint64_t>(static_cast<uint16_t>(block.left)) |
         static_cast<uint64_t>(static_cast<uint16_t>(block.bottom)) << 16 |
         static_cast<uint64_t>(static_cast<uint16_t>(block.right)) << 32 |
         static_cast<uint64_t>(static_cast<uint16_t>(block.top)) << 48;
}

}  // namespace

bool Surface::IsOpaque(const PixelBox& block) const {
  if (channels_ != 4 || pixels_.empty()) return false;
  const PixelBox inside = block.Intersection({0, 0, width_, height_});
  if (inside.IsEmpty()) return false;
  if (opaqueVersion_ != version_) {
    opaqueVersion_ = version_;
    opaqueBlocks_.clear();
  }
  // Every batch of a frame asks about its block again in the next frame.
  const auto [known, added] = opaqueBlocks_.emplace(KeyOf(inside), true);
  if (!added) return known->second;
  bool opaque = true;
  for (int row = inside.bottom; row < inside.top && opaque; ++row) {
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
  if (mipmaps || (repeat && (leastUv.x < 0 || leastUv.y < 0 || mostUv.x > 1 || mostUv.y > 1)))
    return IsOpaque({0, 0, width_, height_});
  const auto texel = [](float uv, int size) {
    return static_cast<int>(std::clamp(uv * static_cast<float>(size), -1.0f, static_cast<float>(size) + 1));
  };
  return IsOpaque({texel(leastUv.x, width_) - 1, texel(leastUv.y, height_) - 1, texel(mostUv.x, width_) + 2,
                   texel(mostUv.y, height_) + 2});
}

Surface::Cover Surface::CoverBetween(Vec2 leastUv, Vec2 mostUv) const {
  if (channels_ != 4 || pixels_.empty()) return Cover::Mixed;
  const auto texel = [](float uv, int size) {
    return static_cast<int>(std::clamp(uv * static_cast<float>(size), -1.0f, static_cast<float>(size) + 1));
  };
  const PixelBox block = PixelBox{texel(leastUv.x, width_) - 1, texel(leastUv.y, height_) - 1,
                                  texel(mostUv.x, width_) + 2, texel(mostUv.y, height_) + 2}
                             .Intersection({0, 0, width_, height_});
  if (block.IsEmpty()) return Cover::Mixed;
  if (coverVersion_ != version_) {
    coverVersion_ = version_;
    covers_.clear();
  }
  const uint64_t key = KeyOf(block);
  if (const auto known = covers_.find(key); known != covers_.end()) return known->second;
  bool anyClear = false;
  bool anyOpaque = false;
  for (int row = block.bottom; row < block.top && !(anyClear && anyOpaque); ++row) {
    const uint8_t* pixel = pixels_.data() + (static_cast<size_t>(row) * width_ + block.left) * 4;
    for (int column = block.left; column < block.right; ++column, pixel += 4) {
      anyClear = anyClear || std::memcmp(pixel, "\0\0\0\0", 4) == 0;
      anyOpaque = anyOpaque || pixel[3] == 255;
      if (pixel[3] != 255 && std::memcmp(pixel, "\0\0\0\0", 4) != 0) anyClear = anyOpaque = true;
    }
  }
  const Cover cover = anyClear && anyOpaque ? Cover::Mixed : anyOpaque ? Cover::Opaque : Cover::Clear;
  covers_.emplace(key, cover);
  return cover;
}
