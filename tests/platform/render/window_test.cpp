#include "platform/render/window.h"

#include <cstdlib>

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

// Where the window system can show part of a window, a picture shown by the boxes that changed is, pixel for pixel,
// the one that showing it whole gives: first after a swap, which leaves the back buffer unknown, then over a kept one,
// then after a change too large to show in part. Boxes lie near one edge only, so that one put upside down shows.
TEST(WindowTest, APictureShownInPartIsThePictureShownWhole) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "There is no X display";
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const std::optional<std::string> chosen = driver ? std::optional<std::string>(driver) : std::nullopt;
  setenv("SDL_VIDEODRIVER", "x11", 1);
  const ScopeExit restore([&chosen] {
    chosen ? setenv("SDL_VIDEODRIVER", chosen->c_str(), 1) : unsetenv("SDL_VIDEODRIVER");
    Screen::SetSize(540, 960);
  });
  const std::unique_ptr<Window> window = Window::Open("window test", 400, 300);  // with bars beside the picture
  if (!window->ReadShown()) GTEST_SKIP() << "The window system shows no part of a window";
  GlDevice& device = window->Device();
  const int shownWidth = ToInt32(window->PixelSize().x);
  const int shownHeight = ToInt32(window->PixelSize().y);
  const int width = ToInt32(Screen::Size().x);
  const int height = ToInt32(Screen::Size().y);
  const int left = (shownWidth - width) / 2;
  ASSERT_LT(width, shownWidth);
  Surface picture(width, height);
  device.Clear(picture, Color::Rgb(0x203040));
  window->Show(picture);

  const auto shows = [&](const Image& shown, const std::string& step) {
    const Image expected = device.Read(picture);
    int wrong = 0;
    for (int y = 0; y < shownHeight; ++y) {
      for (int x = 0; x < shownWidth; ++x) {
        const bool inside = x >= left && x < left + width;
        const uint32_t want = inside ? ColourAt(expected, x - left, shownHeight - 1 - y) : kBlack;
        wrong += ColourAt(shown, x, y) != want;
      }
    }
    EXPECT_EQ(wrong, 0) << step;
  };
  const struct {
    const char* step;
    std::vector<PixelBox> boxes;
    uint32_t colour;
    bool inPart;
  } steps[] = {
      {"after a swap", {{0, 0, 40, 30}, {50, 5, 90, 12}}, 0xcc2211, true},
      {"over a kept picture", {{10, 20, 60, 70}}, 0x11cc44, true},
      {"to the picture's edges", {{width - 30, 0, width, 10}, {0, height - 8, 25, height}}, 0x2244ee, true},
      {"most of the picture", {{0, 0, width, height * 3 / 4}}, 0xeeee22, false},
      {"after that swap", {{5, 100, 45, 140}}, 0x8833aa, true},
  };
  for (const auto& [step, boxes, colour, inPart] : steps) {
    device.Clear(picture, Color::Rgb(colour), boxes);
    window->ShowChanged(picture, boxes);
    EXPECT_EQ(window->ShowedInPart(), inPart) << step;
    shows(*window->ReadShown(), step);
  }
  // And what a whole show of the last picture puts in the window.
  const Image inPart = *window->ReadShown();
  window->Show(picture);
  shows(*window->ReadShown(), "shown whole");
  EXPECT_EQ(inPart.pixels, window->ReadShown()->pixels);
}

}  // namespace
