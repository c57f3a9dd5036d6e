#include "platform/render/window.h"

#include "platform/render/gl/gl_device.h"
#include "platform/render/screen.h"
#include "platform/render/surface.h"
#include "testing.h"

namespace {

constexpr uint32_t kBlack = 0x000000;

uint32_t ColourAt(const Image& image, int x, int y) {
  const uint8_t* pixel = image.At(x, y);
  return pixel[0] << 16 | pixel[1] << 8 | pixel[2];
}

// The picture goes into the middle of the window pixel for pixel, and the bars beside it are black, whatever the
// window showed there before.
TEST(WindowTest, ThePictureFillsItsAreaAndTheBarsBesideItAreBlack) {
  const struct {
    int width, height;
  } shapes[] = {{300, 400}, {400, 300}};
  for (const auto [width, height] : shapes) {
    const std::unique_ptr<Window> window = Window::Open("window test", width, height);
    GlDevice& device = window->Device();
    const int shownWidth = ToInt32(window->PixelSize().x);
    const int shownHeight = ToInt32(window->PixelSize().y);
    const int used = ToInt32(Screen::Size().x);
    const int left = (shownWidth - used) / 2;
    Surface picture(used, ToInt32(Screen::Size().y));
    // First the whole window in another colour, as a wider picture would have left it.
    device.Clear(picture, Color::Rgb(0xff0000));
    device.CopyToWindow(picture, Rect{0, 0, static_cast<float>(shownWidth), static_cast<float>(shownHeight)},
                        shownWidth, shownHeight);
    for (const uint32_t colour : {0x336699u, 0xcc8844u}) {
      device.Clear(picture, Color::Rgb(colour));
      window->Show(picture);
      const Image shown = device.ReadWindow(shownWidth, shownHeight);
      int wrong = 0;
      for (int y = 0; y < shownHeight; ++y) {
        for (int x = 0; x < shownWidth; ++x) {
          const bool inside = x >= left && x < left + used;
          wrong += ColourAt(shown, x, y) != (inside ? colour : kBlack);
        }
      }
      EXPECT_EQ(wrong, 0) << width << " x " << height << ", colour " << std::hex << colour;
    }
  }
  Screen::SetSize(540, 960);
}

}  // namespace
