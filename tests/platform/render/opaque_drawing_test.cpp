#include "platform/render/gl/gl_device.h"
#include "platform/render/window.h"

namespace {

constexpr int kSide = 64;

// A picture of 8 x 8 pixels in one colour, with its right half wholly transparent where `holed`.
std::unique_ptr<Surface> Picture(Rgba8 colour, bool holed) {
  auto surface = std::make_unique<Surface>(8, 8);
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool clear = holed && x >= 4;
      pixels.insert(pixels.end(), {clear ? uint8_t{0} : colour.r, clear ? uint8_t{0} : colour.g,
                                   clear ? uint8_t{0} : colour.b, clear ? uint8_t{0} : colour.a});
    }
  }
  surface->Write(0, 0, 8, 8, pixels.data());
  return surface;
}

Patch Quad(float left, float bottom, float size, uint8_t alpha, Rgba8 colour = {255, 255, 255, 255}) {
  colour.a = alpha;
  return {.rect = {left, bottom, size, size}, .uv = {0, 0, 1, 1}, .top = colour, .bottom = colour};
}

// The largest difference of a channel between two pictures of one size.
int LargestStep(const Image& one, const Image& other) {
  int largest = 0;
  for (size_t i = 0; i < one.pixels.size(); ++i) largest = std::max(largest, std::abs(one.pixels[i] - other.pixels[i]));
  return largest;
}

}  // namespace

// Batches of nothing but opaque pixels are drawn without blending, and those that draw no pixel not at all: the
// picture is the one that blending every batch gives. Each batch below lies over others, so a batch wrongly taken
// for opaque would write its transparent or translucent pixels over them.
TEST(OpaqueDrawingTest, BatchesDrawnWithoutBlendingGiveThePictureThatBlendingEveryOneGives) {
  const std::unique_ptr<Window> window = Window::OpenOffscreen();
  GlDevice& device = window->Device();
  const std::unique_ptr<Surface> solidPicture = Picture({40, 160, 220, 255}, false);
  const std::unique_ptr<Surface> holedPicture = Picture({230, 120, 20, 255}, true);
  const std::unique_ptr<Surface> paleBlank = Picture({0, 0, 0, 0}, false);
  Surface glyphs(1, 1, 1);

  DrawList list;
  const Brush solid{};
  const Brush image{.kind = Brush::kImage, .texture = solidPicture.get()};
  list.Add(Quad(-1, -1, 2, 255, {200, 30, 30, 255}), solid);  // the ground, opaque over all
  list.Add(Quad(-0.9f, -0.9f, 0.8f, 255), image);             // an opaque picture
  list.Add(Quad(-0.5f, -0.5f, 0.8f, 255), {.kind = Brush::kImage, .texture = holedPicture.get()});
  list.Add(Quad(0, 0, 0.8f, 140), image);                                                       // a translucent one
  list.Add(Quad(0.2f, -0.9f, 0.6f, 255), {.kind = Brush::kImage, .texture = paleBlank.get()});  // see-through
  list.look.additive = 255;
  list.Add(Quad(-0.9f, 0.2f, 0.6f, 255), image);  // added onto what lies below
  list.look = {};
  list.Add(Quad(-0.2f, -0.2f, 0.6f, 0, {0, 0, 0, 0}), solid);  // a dimmer faded out to nothing
  list.Add(Quad(0.3f, 0.3f, 0.5f, 90, {0, 0, 0, 0}), solid);   // and one that still darkens
  ClipState clip;
  clip.x[0] = {4, 0, 0, -2};  // -1..1 across x from 0.25 to 0.75
  clip.y[0] = {0, 4, 0, 2};   // and across y from -0.75 to -0.25
  list.state.clip = list.AddClip(clip);
  list.Add(Quad(0.1f, -0.9f, 0.8f, 255), image);  // opaque, but cut by a panel with soft edges
  list.state = {};

  Surface picture(kSide, kSide);
  const auto draw = [&](bool blendEverything) {
    device.blendEverything = blendEverything;
    device.Clear(picture, Color::Rgb(0x204060));
    device.Draw(picture, list, Mat4{}, glyphs, 1);
    return device.Read(picture);
  };
  const Image blended = draw(true);
  const Image drawn = draw(false);
  device.blendEverything = false;
  EXPECT_LE(LargestStep(blended, drawn), 1);
  // The pictures are not blank: the opaque picture shows where nothing lies over it.
  const uint8_t* corner = drawn.At(4, kSide - 4);
  EXPECT_EQ((std::array{corner[0], corner[1], corner[2]}), (std::array<uint8_t, 3>{40, 160, 220}));
}
