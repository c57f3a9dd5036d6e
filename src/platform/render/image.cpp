/*
 * Turns PNG, JPEG and SVG data into RGBA images, blends images together, and encodes them again
 * through SDL_image. LoadImage picks the route by the path's ending, and every decoder's result
 * passes through TakeSurface, which brings it to one pixel layout. Encoding lends the pixels to an
 * SDL surface and gathers the output in a string. Owning pointers hold the surfaces and the input
 * streams, so an error thrown midway still frees them.
 */
#include "platform/render/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace {

constexpr int kChannels = 4;
// At this limit on both sides the pixels take 1 GiB, and the byte count of a row still fits an
// int.
constexpr int kLongestSide = 16384;

using SurfacePointer = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
using StreamPointer = std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)>;

// A local static is initialised by the first caller while the others wait, so the codecs are ready
// whenever this returns.
void PrepareCodecs() {
  // Done once and up front, because the library's own lazy start is not safe on several threads.
  [[maybe_unused]] static const int codecs = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

// The stream reads the caller's bytes in place, so they must outlive it. SDL gives no stream for a
// size of zero.
StreamPointer OpenBytes(std::string_view bytes) {
  StreamPointer stream(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), SDL_RWclose);
  if (!stream) throw FormatError("The image is empty");
  return stream;
}

// Takes ownership of the decoder's result. Null stands for a failed decode and becomes an error
// here, so callers can pass it on unchecked.
Image TakeSurface(SDL_Surface* decoded) {
  const SurfacePointer surface(decoded, SDL_FreeSurface);
  if (!surface) throw FormatError(Format("The image cannot be decoded: {0}", IMG_GetError()));
  Image image(surface->w, surface->h);
  const SurfacePointer rgba(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
  if (!rgba) throw FormatError(Format("The image cannot be converted: {0}", SDL_GetError()));
  // Copied row by row, because SDL may pad its rows: the pitch can exceed width * 4.
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(image.At(0, y), static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, image.width * kChannels);
  }
  return image;
}

// Rounding leaves a drawing up to a pixel short of the wanted size. Repeating its edge keeps a background opaque.
Image FitInto(Image drawing, int width, int height) {
  if (drawing.width == width && drawing.height == height) return drawing;
  Image fitted(width, height);
  // More than a pixel short means that the proportions differ, so the drawing is centred between
  // transparent margins: 100 x 50 in 100 x 100 starts at row 25.
  if (width - drawing.width > 1 || height - drawing.height > 1) {
    fitted.Draw(drawing, (width - drawing.width) / 2, (height - drawing.height) / 2);
    return fitted;
  }
  for (int y = 0; y < height; ++y) {
    // A drawing of 99 x 99 for 100 x 100 repeats its row 98 as row 99, and likewise its last
    // column.
    const int from = std::min(y, drawing.height - 1);
    std::memcpy(fitted.At(0, y), drawing.At(0, from), std::min(width, drawing.width) * kChannels);
    if (width > drawing.width) std::memcpy(fitted.At(width - 1, y), drawing.At(drawing.width - 1, from), kChannels);
  }
  return fitted;
}

}  // namespace

Image::Image(int width, int height) : width(width), height(height) {
  if (width < 0 || height < 0 || width > kLongestSide || height > kLongestSide) {
    throw ArgumentError(Format("An image cannot be {0} x {1} pixels", width, height));
  }
  pixels.resize(static_cast<size_t>(width) * height * kChannels);
}

uint8_t* Image::At(int x, int y) { return const_cast<uint8_t*>(std::as_const(*this).At(x, y)); }

// Both overloads check their bounds here. An image without pixels throws for every position, (0,
// 0) included.
const uint8_t* Image::At(int x, int y) const {
  if (x < 0 || x >= width) ThrowIndex(x, width);
  if (y < 0 || y >= height) ThrowIndex(y, height);
  return &pixels[(static_cast<size_t>(y) * width + x) * kChannels];
}

void Image::Draw(const Image& source, int x, int y) {
  // Both loops visit just the overlap: at y = -10 they start at the source's row 10.
  for (int row = std::max(0, -y); row < std::min(source.height, height - y); ++row) {
    for (int column = std::max(0, -x); column < std::min(source.width, width - x); ++column) {
      const uint8_t* over = source.At(column, row);
      // Skipping clear pixels also keeps total above zero for the division below.
      if (over[3] == 0) continue;
      uint8_t* under = At(x + column, y + row);
      // Weights are alphas scaled by 255, so straight colours mix by their share of the result.
      // White at alpha 128 over opaque black gives 32640 and 32385, total 65025: each channel
      // becomes 128 and alpha stays 255.
      const int overWeight = over[3] * 255;
      const int underWeight = under[3] * (255 - over[3]);
      const int total = overWeight + underWeight;
      for (int channel = 0; channel < 3; ++channel) {
        under[channel] = (over[channel] * overWeight + under[channel] * underWeight + total / 2) / total;
      }
      under[3] = (total + 127) / 255;
    }
  }
}

Image DecodeImage(std::string_view bytes) {
  PrepareCodecs();
  const StreamPointer stream = OpenBytes(bytes);
  // The contents decide, not a file name. These tests put the stream back where it was, so the
  // next one and the loader start at the first byte.
  if (IMG_isPNG(stream.get())) return TakeSurface(IMG_LoadPNG_RW(stream.get()));
  if (IMG_isJPG(stream.get())) return TakeSurface(IMG_LoadJPG_RW(stream.get()));
  throw FormatError("The image is neither a PNG nor a JPEG");
}

Image RasterizeSvg(std::string_view svg, int width, int height) {
  if (!Text::Contains(svg, "<svg")) throw FormatError("The image is no SVG document");
  // The temporary stream lives until the end of the whole statement, and so through the load.
  Image drawing = TakeSurface(IMG_LoadSizedSVG_RW(OpenBytes(svg).get(), width, height));
  if (drawing.Empty()) throw FormatError("The SVG document has no size");
  return width > 0 && height > 0 ? FitInto(std::move(drawing), width, height) : drawing;
}

Image LoadImage(const std::string& path, int width, int height) {
  // Stays outside the try, so reading errors pass as they are; format errors gain the path.
  const std::string bytes = File::Read(path);
  try {
    return path.ends_with(".svg") ? RasterizeSvg(bytes, width, height) : DecodeImage(bytes);
  } catch (const FormatError& error) {
    throw FormatError(path + ": " + error.what());
  }
}

namespace {

// Writes the picture with one of the library's savers, into memory.
template <class Saver>
std::string Encode(const Image& image, Saver save) {
  PrepareCodecs();
  // The surface borrows the image's pixels and does not free them. At throws for an empty image
  // before SDL is involved.
  const SurfacePointer surface(
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.At(0, 0)), image.width, image.height, 32,
                                         image.width * kChannels, SDL_PIXELFORMAT_RGBA32),
      SDL_FreeSurface);
  std::string bytes;
  SDL_RWops sink{};
  sink.hidden.unknown.data1 = &bytes;
  // A plain function pointer cannot capture, so the string travels in data1. SDL expects the
  // number of items written, not of bytes.
  sink.write = [](SDL_RWops* self, const void* data, size_t size, size_t count) {
    static_cast<std::string*>(self->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    return count;
  };
  if (!surface || save(surface.get(), &sink) != 0 || bytes.empty()) {
    throw IoError(Format("The image cannot be encoded: {0}", IMG_GetError()));
  }
  return bytes;
}

}  // namespace

// The 0 tells the saver not to close the sink, which lives on Encode's stack and has no close
// function.
std::string EncodePng(const Image& image) {
  return Encode(image, [](SDL_Surface* surface, SDL_RWops* sink) { return IMG_SavePNG_RW(surface, sink, 0); });
}

std::string EncodeJpeg(const Image& image, int quality) {
  if (quality < 1 || quality > 100)
    throw ArgumentError(Format("A JPEG quality of {0} is not between 1 and 100", quality));
  return Encode(image,
                [quality](SDL_Surface* surface, SDL_RWops* sink) { return IMG_SaveJPG_RW(surface, sink, 0, quality); });
}

// Encoding finishes before the file is touched, so a failure there leaves an existing file alone.
void WritePng(const Image& image, const std::string& path) { File::WriteAtomic(path, EncodePng(image)); }
