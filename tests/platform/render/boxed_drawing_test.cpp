#include "platform/render/gl/gl_device.h"
#include "platform/render/window.h"

namespace {

constexpr int kSide = 64;

// A quad over those pixels of a picture of kSide x kSide, drawn with the identity as its view.
Patch QuadOver(const PixelBox& pixels, Rgba8 colour) {
  constexpr float kPerPixel = 2.0f / kSide;
  const auto at = [](int pixel) { return static_cast<float>(pixel) * kPerPixel; };
  // The picture's rows count from its top, where the world's y is 1.
  return {
      .rect = {at(pixels.left) - 1, 1 - at(pixels.top), at(pixels.right - pixels.left), at(pixels.top - pixels.bottom)},
      .uv = {0, 0, 1, 1},
      .top = colour,
      .bottom = colour};
}

bool Inside(std::span<const PixelBox> boxes, int x, int y) {
  return std::ranges::any_of(
      boxes, [&](const PixelBox& box) { return x >= box.left && x < box.right && y >= box.bottom && y < box.top; });
}

}  // namespace

TEST(BoxedDrawingTest, ABatchIsCutToThePartsOfTheBoxesItMayTouchAndToOneBoxWhereTheyFillIt) {
  struct Case {
    const char* what;
    std::vector<PixelBox> boxes;
    std::optional<PixelBox> bounds;
    std::vector<PixelBox> cuts;
  };
  const std::vector<PixelBox> stacked = {{0, 0, 30, 10}, {0, 10, 20, 20}};
  const Case cases[] = {
      {"missing every box", stacked, PixelBox{40, 0, 50, 30}, {}},
      {"within one", stacked, PixelBox{2, 2, 8, 8}, {{2, 2, 8, 8}}},
      {"across the edge between two", stacked, PixelBox{2, 5, 8, 15}, {{2, 5, 8, 15}}},
      // Their parts leave out {20, 10, 30, 20}, which one box around them would draw over.
      {"over the whole of two", stacked, PixelBox{-1, -1, 40, 40}, stacked},
      {"over two that meet at a corner",
       {{0, 0, 10, 10}, {10, 10, 20, 20}},
       PixelBox{5, 5, 15, 15},
       {{5, 5, 10, 10}, {10, 10, 15, 15}}},
      {"over a row of three",
       {{0, 0, 10, 10}, {10, 0, 15, 10}, {15, 0, 30, 10}},
       PixelBox{5, 2, 20, 8},
       {{5, 2, 20, 8}}},
      {"anywhere", {{0, 0, 10, 10}, {20, 0, 30, 10}}, std::nullopt, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
  };
  std::vector<PixelBox> cuts = {{1, 2, 3, 4}};  // what a batch before left
  for (const Case& each : cases) {
    CutsOf(each.boxes, each.bounds, cuts);
    EXPECT_EQ(cuts, each.cuts) << each.what;
  }
}

// A list drawn in boxes changes the pixels inside them as drawing it whole does, and no others. A batch is drawn once
// in each box that it may touch, or once in the one box that those parts fill, with only its triangles that may reach
// into each; a batch outside them all changes no state.
TEST(BoxedDrawingTest, AListDrawnInBoxesGivesThePictureDrawnWholeInsideThemAndNothingOutside) {
  const std::unique_ptr<Window> window = Window::OpenOffscreen();
  GlDevice& device = window->Device();
  Surface glyphs(1, 1, 1);
  Surface white(1, 1);
  const uint8_t opaque[] = {255, 255, 255, 255};
  white.Write(0, 0, 1, 1, opaque);

  // Two boxes on top of each other, a step between them, and a third apart.
  const std::vector<PixelBox> boxes = {{0, 0, 32, 16}, {0, 16, 16, 32}, {40, 40, 64, 64}};
  Surface picture(kSide, kSide);
  device.Clear(picture, Color::Rgb(0x808080));
  const Image before = device.Read(picture);
  // Gives the counts of the list drawn in the boxes.
  const auto check = [&](const char* what, const DrawList& list) {
    const auto draw = [&](std::span<const PixelBox> in) {
      device.Clear(picture, Color::Rgb(0x808080));
      device.counts = {};
      device.Draw(picture, list, Mat4{}, glyphs, 1, in);
      return device.Read(picture);
    };
    const Image whole = draw({});
    const Image boxed = draw(boxes);
    int wrong = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const Image& expected = Inside(boxes, x, y) ? whole : before;
        wrong += !std::ranges::equal(std::span(boxed.At(x, y), 4), std::span(expected.At(x, y), 4));
      }
    }
    EXPECT_EQ(wrong, 0) << what;
    EXPECT_NE(whole.pixels, before.pixels) << what;
    return device.counts;
  };

  DrawList list;
  list.Add(QuadOver({0, 0, kSide, kSide}, {200, 40, 40, 160}), {});  // over all three and what lies between
  list.Add(QuadOver({4, 10, 12, 22}, {40, 200, 40, 200}), {.kind = Brush::kImage, .texture = &white});
  ClipState clip;  // a panel over the whole picture
  clip.x[0] = {1, 0, 0, 0};
  clip.y[0] = {0, 1, 0, 0};
  list.state.clip = list.AddClip(clip);
  list.Add(QuadOver({40, 4, 60, 20}, {40, 40, 200, 255}), {});  // outside every box, with a program of its own
  const DeviceCounts layered = check("layered", list);
  EXPECT_EQ(layered.drawCalls, 3 + 1);
  EXPECT_EQ(layered.programChanges, 2);

  // One batch of a quad in the first box and one in the third: each call draws the corners of its own quad.
  DrawList apart;
  apart.Add(QuadOver({4, 4, 12, 12}, {200, 200, 40, 200}), {});
  apart.Add(QuadOver({44, 44, 60, 60}, {200, 200, 40, 200}), {});
  const DeviceCounts cut = check("apart", apart);
  EXPECT_EQ(cut.drawCalls, 2);
  EXPECT_EQ(cut.drawnCorners, 2 * 6);
}

// A batch that lies wholly off the picture, as a panel slid out of sight does, is not sent when the picture is drawn
// whole either; one that reaches into it by a pixel is.
TEST(BoxedDrawingTest, ABatchWhollyOffThePictureIsNotSent) {
  const std::unique_ptr<Window> window = Window::OpenOffscreen();
  GlDevice& device = window->Device();
  Surface glyphs(1, 1, 1);
  Surface white(1, 1);
  const uint8_t opaque[] = {255, 255, 255, 255};
  white.Write(0, 0, 1, 1, opaque);
  Surface picture(kSide, kSide);
  const auto draw = [&](const DrawList& list) {
    device.Clear(picture, Color::Rgb(0x808080));
    device.counts = {};
    device.Draw(picture, list, Mat4{}, glyphs, 1, {});
    return device.Read(picture);
  };
  const Brush image{.kind = Brush::kImage, .texture = &white};
  const auto with = [&](std::optional<PixelBox> between) {
    DrawList list;
    list.Add(QuadOver({4, 4, 30, 30}, {200, 40, 40, 160}), {});
    if (between) list.Add(QuadOver(*between, {40, 200, 40, 200}), image);
    list.Add(QuadOver({20, 20, 60, 60}, {40, 40, 200, 160}), {});
    return list;
  };
  const Image alone = draw(with(std::nullopt));

  struct Case {
    const char* what;
    PixelBox between;
    int calls;
    bool changes;
  };
  const Case cases[] = {
      {"left of it", {-40, 10, -2, 30}, 2, false},
      {"below it", {10, kSide + 2, 30, kSide + 40}, 2, false},
      {"beyond both corners", {kSide + 2, kSide + 2, kSide + 9, kSide + 9}, 2, false},
      {"a pixel into it", {-40, 10, 1, 30}, 3, true},
  };
  for (const Case& each : cases) {
    const Image drawn = draw(with(each.between));
    EXPECT_EQ(device.counts.drawCalls, each.calls) << each.what;
    EXPECT_EQ(drawn.pixels != alone.pixels, each.changes) << each.what;
  }
}
