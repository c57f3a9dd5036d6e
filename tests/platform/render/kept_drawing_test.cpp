#include "platform/render/gl/gl_device.h"
#include "platform/render/window.h"

namespace {

constexpr int kSide = 64;

// A quad over those pixels of a picture of kSide x kSide, drawn with the identity as its view.
Patch QuadOver(const PixelBox& pixels, Rgba8 colour) {
  constexpr float kPerPixel = 2.0f / kSide;
  const auto at = [](int pixel) { return static_cast<float>(pixel) * kPerPixel; };
  return {
      .rect = {at(pixels.left) - 1, 1 - at(pixels.top), at(pixels.right - pixels.left), at(pixels.top - pixels.bottom)},
      .uv = {0, 0, 1, 1},
      .top = colour,
      .bottom = colour};
}

}  // namespace

// A picture drawn to be kept is, pixel for pixel, the one that the list draws, in fewer calls: like batches of things
// that lie apart go into one call, and no batch is drawn before another that comes earlier and may touch its pixels.
TEST(KeptDrawingTest, ThingsApartShareCallsAndNothingMovesPastWhatItOverlaps) {
  const std::unique_ptr<Window> window = Window::OpenOffscreen();
  GlDevice& device = window->Device();
  Surface glyphs(1, 1, 1);
  Surface red(2, 2);
  Surface blue(2, 2);
  const uint8_t reds[] = {255, 0, 0, 255, 128, 0, 0, 128, 255, 0, 0, 255, 0, 0, 0, 0};
  const uint8_t blues[] = {0, 0, 255, 255, 0, 0, 128, 128, 0, 0, 0, 0, 0, 0, 255, 255};
  red.Write(0, 0, 2, 2, reds);
  blue.Write(0, 0, 2, 2, blues);
  const Brush solid{};
  const Brush redArt{.kind = Brush::kImage, .texture = &red};
  const Brush blueArt{.kind = Brush::kImage, .texture = &blue};
  const Brush box{.kind = Brush::kBox, .shape = {0.8f, 0.6f, 0.2f, 0}};
  const Rgba8 grey{90, 90, 90, 255};
  const Rgba8 thin{30, 160, 60, 120};
  const Rgba8 white{255, 255, 255, 255};

  // The same three parts in each of four cells, which do not touch: a background, its art, a frame.
  DrawList cards;
  for (const PixelBox& cell : {PixelBox{0, 0, 30, 30}, {34, 0, 64, 30}, {0, 34, 30, 64}, {34, 34, 64, 64}}) {
    cards.Add(QuadOver(cell, grey), solid);
    cards.Add(QuadOver({cell.left + 4, cell.bottom + 4, cell.right - 4, cell.top - 4}, white), redArt);
    cards.Add(QuadOver(cell, thin), box);
  }
  // Three that overlap, each with a brush of its own but the first and the last: the last, which would land under
  // the second in the first one's call, stays a call of its own.
  DrawList layered;
  layered.Add(QuadOver({8, 8, 40, 40}, thin), solid);
  layered.Add(QuadOver({20, 20, 56, 56}, white), redArt);
  layered.Add(QuadOver({30, 4, 60, 36}, {200, 40, 40, 140}), solid);
  // The last quad lies under the first one, but nothing between them touches it: it joins the first one's call.
  DrawList overSkipped;
  overSkipped.Add(QuadOver({4, 4, 30, 30}, thin), solid);
  overSkipped.Add(QuadOver({40, 40, 60, 60}, white), redArt);
  overSkipped.Add(QuadOver({10, 10, 24, 24}, {200, 40, 40, 140}), solid);
  // Art of another picture, and solid quads of which one blends and the other does not, are drawn apart.
  DrawList unlike;
  unlike.Add(QuadOver({2, 2, 20, 20}, white), redArt);
  unlike.Add(QuadOver({2, 40, 20, 60}, grey), solid);
  unlike.Add(QuadOver({40, 2, 60, 20}, white), blueArt);
  unlike.Add(QuadOver({40, 40, 60, 60}, thin), solid);

  struct Case {
    const char* what;
    const DrawList& list;
    int64_t calls;
    int64_t keptCalls;
  };
  const Case cases[] = {
      {"cards apart", cards, 12, 3},
      {"layered", layered, 3, 3},
      {"over a batch skipped", overSkipped, 3, 2},
      {"unlike", unlike, 4, 4},
  };
  Surface picture(kSide, kSide);
  for (const Case& each : cases) {
    const auto draw = [&](bool kept) {
      device.Clear(picture, Color::Rgb(0x204060));
      device.counts = {};
      if (kept) {
        device.DrawKept(picture, each.list, Mat4{}, glyphs, 1);
      } else {
        device.Draw(picture, each.list, Mat4{}, glyphs, 1);
      }
      return std::pair(device.Read(picture), device.counts.drawCalls);
    };
    const auto [drawn, calls] = draw(false);
    const auto [kept, keptCalls] = draw(true);
    EXPECT_EQ(kept.pixels, drawn.pixels) << each.what;
    EXPECT_EQ(calls, each.calls) << each.what;
    EXPECT_EQ(keptCalls, each.keptCalls) << each.what;
  }
}
