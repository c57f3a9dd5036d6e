#include "platform/render/damage.h"

#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/renderers.h"
#include "platform/render/screen.h"
#include "platform/render/sprite_pages.h"
#include "platform/scene/scene_fixture.h"
#include "platform/scene/tween.h"
#include "platform/widgets/sprite.h"

namespace {

int64_t Covered(std::span<const PixelBox> boxes) {
  int64_t area = 0;
  for (const PixelBox& box : boxes) area += box.Area();
  return area;
}

TEST(Damage, KeepsAFewBoxesThatNeverOverlapAndHoldAllThatWasAdded) {
  struct Case {
    const char* what;
    std::vector<PixelBox> added;
    size_t boxes;
  };
  std::vector<PixelBox> scattered;
  for (int i = 0; i < 40; ++i) scattered.push_back({i * 24, i % 7 * 130, i * 24 + 6, i % 7 * 130 + 6});
  const Case cases[] = {
      {"apart", {{0, 0, 10, 10}, {20, 20, 30, 30}}, 2},
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, 1},
      {"a bridge between two", {{0, 0, 10, 10}, {40, 0, 50, 10}, {8, 2, 42, 4}}, 1},
      {"a union that meets a third", {{0, 0, 20, 40}, {25, 30, 40, 40}, {15, 0, 30, 5}}, 1},
      {"outside the picture", {{-50, -50, -10, -10}, {1000, 1000, 1200, 1200}}, 0},
      {"scattered", scattered, Damage::kMostBoxes},
  };
  for (const Case& each : cases) {
    Damage damage(1000, 1000);
    for (const PixelBox& box : each.added) damage.Add(box);
    const std::span<const PixelBox> boxes = damage.Boxes();
    EXPECT_EQ(boxes.size(), each.boxes) << each.what;
    EXPECT_FALSE(damage.IsWhole()) << each.what;
    EXPECT_EQ(damage.Area(), Covered(boxes)) << each.what;
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].Overlaps(boxes[j])) << each.what;
    }
    for (const PixelBox& added : each.added) {
      const PixelBox inside = added.Intersection({0, 0, 1000, 1000});
      if (inside.IsEmpty()) continue;
      int64_t held = 0;
      for (const PixelBox& box : boxes) held += box.Intersection(inside).Area();
      EXPECT_EQ(held, inside.Area()) << each.what;
    }
  }
}

TEST(Damage, MostOfThePictureIsAllOfIt) {
  Damage damage(100, 100);
  damage.Add({0, 0, 100, 60});
  EXPECT_FALSE(damage.IsWhole());
  damage.Add({0, 60, 40, 100});
  EXPECT_TRUE(damage.IsWhole());
  EXPECT_EQ(Covered(damage.Boxes()), 100 * 100);
}

// Only an upright quad of solid colour, or of an opaque picture, hides what lies under it, and only the pixels wholly
// inside it: a box's rounded corners and a glyph fade, and a leaning quad's pixels are no box.
TEST(Damage, OpaqueBoxesAreThePixelsWhollyInsideUprightQuadsThatHideAllUnderThem) {
  struct Case {
    const char* what;
    Rect rect;
    uint8_t kind = Brush::kSolid;
    uint8_t alpha = 255;
    float lean = 0;
    std::optional<PixelBox> hides;
  };
  const Case cases[] = {
      {.what = "a bar over the top", .rect = Rect::FromEdges(-1, 0.5f, 1, 1), .hides = PixelBox{0, 0, 100, 25}},
      {.what = "edges within pixels",
       .rect = Rect::FromEdges(-0.99f, 0, 0.51f, 0.99f),
       .hides = PixelBox{1, 1, 75, 50}},
      {.what = "all but opaque", .rect = Rect::FromEdges(-1, 0.5f, 1, 1), .alpha = 254},
      {.what = "a rounded box", .rect = Rect::FromEdges(-1, 0.5f, 1, 1), .kind = Brush::kBox},
      {.what = "leaning", .rect = Rect::FromEdges(-0.5f, -0.5f, 0.5f, 0.5f), .lean = 0.1f},
      {.what = "smaller than is worth it", .rect = Rect::FromEdges(0, 0, 0.2f, 0.2f)},
  };
  for (const Case& test : cases) {
    DrawList list;
    const Rgba8 colour{10, 20, 30, test.alpha};
    Brush brush{.kind = test.kind};
    if (test.kind == Brush::kBox) brush.shape = {test.rect.width / 2, test.rect.height / 2, 0.1f, 0};
    list.Add({.rect = test.rect, .top = colour, .bottom = colour}, brush, -test.lean, test.lean);
    const std::vector<PixelBox> boxes = OpaqueBoxes(list, Mat4{}, 100, 100, 256);
    ASSERT_EQ(boxes.size(), test.hides ? 1u : 0u) << test.what;
    if (test.hides) EXPECT_EQ(boxes[0], *test.hides) << test.what;
  }
}

// A picture of 100 x 100 pixels that shows the world from -1 to 1, drawn both ways: again only where it changed, and
// all anew.
class RedrawTest : public SceneTest {
 protected:
  RedrawTest() {
    Screen::SetSize(100, 100);
    Image flag(100, 100);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) std::ranges::copy(std::array{x * 2, y * 2, 255 - x - y, 255}, flag.At(x, y));
    }
    WriteAsset("flag.png", EncodePng(flag));
    WriteAsset("layers.txt", "Default\nFront\n");
  }
  ~RedrawTest() override { Screen::SetSize(540, 960); }

  FrameRenderer& Renderer() { return engine.Use<FrameRenderer>(); }
  GlDevice& Device() { return Renderer().Device(); }

  // Steps a frame and compares its redrawn picture with one drawn whole. Gives the pixels that the redraw drew.
  double CheckedFrame(const std::string& what) {
    engine.Step();
    Device().counts = {};
    const Image redrawn = Renderer().Redraw();
    const double drawn = Device().counts.passPixels;
    const Image whole = Renderer().Screenshot();
    EXPECT_EQ(redrawn.pixels, whole.pixels) << what;
    return drawn;
  }

  static void Move(std::string_view name, float x, float y) { At(name)->SetLocalPosition({x, y, 0}); }
};

TEST_F(RedrawTest, AFrameDrawnOnlyWhereItChangedIsTheFrameDrawnWhole) {
  Load(R"(<Camera pos="0 0 -5" background="#102030" layers="Default"/>
          <Camera pos="0 0 -5" depth="1" layers="Front" brightness="0.8"/>
          <SpriteRenderer sprite="flag" scale="1.6"/>
          <MeshRenderer name="mover" quad="0.3" color="#ff00ff80"/>
          <MeshRenderer name="blinker" quad="0.4" pos="0.5 -0.5" color="#00ff0080"/>
          <SpriteRenderer name="front" layer="Front" sprite="flag" scale="0.3" color="#ffffffc0"/>)");
  const double whole = CheckedFrame("the first frame");

  double most = 0;
  for (int frame = 0; frame < 6; ++frame) {
    Move("mover", -0.6f + 0.2f * static_cast<float>(frame), 0.3f);
    most = std::max(most, CheckedFrame(Format("moved to step {0}", frame)));
  }
  EXPECT_GT(most, 0);
  EXPECT_LT(most, whole / 3);

  const Handle<Node> blinker = At("blinker");
  blinker->SetActive(false);
  CheckedFrame("one gone");
  blinker->SetActive(true);
  CheckedFrame("back again");
  Move("front", 0.7f, 0.7f);
  CheckedFrame("under the effect of a later camera");
  At("mover")->Get<MeshRenderer>()->color = Color::Rgb(0x2040ff, 0.5f);
  CheckedFrame("another colour");
  EXPECT_EQ(CheckedFrame("nothing changed"), 0);
}

TEST_F(RedrawTest, ABlurredBackdropIsKeptWhileWhatIsUnderItStandsStill) {
  Load(R"(<Camera name="world" pos="0 0 -5" background="#000000" layers="Default" blur="8"/>
          <Camera pos="0 0 -5" depth="1" layers="Front"/>
          <SpriteRenderer name="ground" sprite="flag" scale="1.6"/>
          <MeshRenderer name="popup" layer="Front" quad="0.4" color="#ffff00c0"/>)");
  CheckedFrame("the first frame");
  CheckedFrame("the backdrop kept");
  Move("popup", 0.3f, 0);
  const double over_backdrop = CheckedFrame("over the kept backdrop");
  EXPECT_GT(over_backdrop, 0);
  EXPECT_LT(over_backdrop, 100 * 100);
  Move("ground", 0.1f, 0);
  CheckedFrame("the ground moved under the blur");
  At("world")->Get<Camera>()->blur = 0;
  CheckedFrame("no blur");
}

// What the cameras under the top one drew is kept: while they stand still, a change above them draws the top camera
// alone over the kept picture.
TEST_F(RedrawTest, TheCamerasUnderTheTopOneAreKept) {
  Load(R"(<Camera name="world" pos="0 0 -5" background="#000000" layers="Default"/>
          <Camera pos="0 0 -5" depth="1" layers="Front"/>
          <SpriteRenderer name="ground" sprite="flag" scale="1.6"/>
          <MeshRenderer name="popup" layer="Front" quad="0.4" color="#ffff00c0"/>)");
  const double whole = CheckedFrame("the first frame");
  Move("popup", 0.3f, 0);
  const double over_kept = CheckedFrame("over the kept picture");
  EXPECT_GT(over_kept, 0);
  EXPECT_LT(over_kept, whole / 3);
  Move("ground", 0.1f, 0);
  CheckedFrame("the ground moved under it");
}

// Under a top camera that changes all over, as a summon's dimmer and cards do, the cameras below are drawn again only
// where they changed themselves: the rest comes back from the kept picture.
TEST_F(RedrawTest, UnderATopCameraThatChangesWholeTheCamerasBelowDrawOnlyWhereTheyChanged) {
  Load(R"(<Camera pos="0 0 -5" background="#000000" layers="Default"/>
          <Camera pos="0 0 -5" depth="1" layers="Front"/>
          <SpriteRenderer sprite="flag" scale="1.6"/>
          <MeshRenderer name="mover" quad="0.3" color="#ff00ff80"/>
          <MeshRenderer name="dimmer" layer="Front" quad="2.2" color="#00000060"/>)");
  CheckedFrame("the first frame");
  // Pictures of pixels covered in a frame drawn as the window gets it.
  const auto covered = [this] {
    engine.Step();
    Device().counts = {};
    Device().countPixels = true;
    Renderer().Redraw();
    Device().countPixels = false;
    return Device().counts.coveredPixels / (100 * 100);
  };
  for (int step = 0; step < 4; ++step) {
    Move("mover", -0.6f + 0.3f * static_cast<float>(step), 0.2f);
    At("dimmer")->Get<MeshRenderer>()->color = Color::Rgb(0x000000, 0.3f + 0.1f * static_cast<float>(step));
    // The dimmer over all of it, and the flag and the square only where the square was and is.
    EXPECT_LT(covered(), 1.5) << "step " << step;
    CheckedFrame(Format("the dimmer changed and the square moved, step {0}", step));
  }
  At("dimmer")->Get<MeshRenderer>()->color = Color::Rgb(0x000000, 0.2f);
  EXPECT_NEAR(covered(), 1, 1e-3) << "the dimmer alone";
  CheckedFrame("the dimmer alone changed");
}

TEST_F(RedrawTest, NothingUnderAnOpaqueCoverIsDrawn) {
  Load(R"(<Camera pos="0 0 -5" background="#000000" layers="Default"/>
          <Camera pos="0 0 -5" depth="1" layers="Front"/>
          <MeshRenderer name="hidden" quad="0.5" color="#ff0000"/>
          <Panel layer="Front" size="220" scale="0.01"><Picture name="cover" texture="flag" size="220"/></Panel>)");
  const auto drawn = [this] {
    Device().counts = {};
    Device().countPixels = true;
    engine.Step();
    Renderer().Screenshot();
    Device().countPixels = false;
    return Device().counts.coveredPixels / (100 * 100);
  };
  EXPECT_NEAR(drawn(), 1, 1e-3);
  EXPECT_EQ(Device().counts.passes, 0);  // nor is the picture cleared under it
  At("cover")->Get<Picture>()->color = Color::Rgb(0xffffff, 0.99f);
  EXPECT_NEAR(drawn(), 1.0625, 1e-3);  // with the square of 25 pixels under it
  // The picture's clearing, the camera's background and the copy kept of what lies under the top camera.
  EXPECT_EQ(Device().counts.passes, 3);
  At("cover")->Get<Picture>()->color = Color::Rgb(0xffffff);
  Move("hidden", 0.2f, 0);
  CheckedFrame("under the cover");
  EXPECT_EQ(CheckedFrame("moved under the cover"), 0);
}

// The cameras under an opaque cover are painted only once the cover may no longer hide them: art under it from the
// first frame, or that appears under it later, is rasterised when it first may show, and is then drawn as in a picture
// drawn whole.
TEST_F(RedrawTest, ArtUnderAnOpaqueCoverIsRasterisedOnlyOnceItMayShow) {
  Load(R"(<Camera pos="0 0 -5" background="#000000" layers="Default"/>
          <Camera pos="0 0 -5" depth="1" layers="Front"/>
          <Panel name="first" size="220" scale="0.01"><Sprite sprite="icon_star" size="120"/></Panel>
          <Panel name="later" size="220" scale="0.01"><Sprite sprite="icon_heart" size="60"/></Panel>
          <Panel layer="Front" size="220" scale="0.01"><Picture name="cover" texture="flag" size="220"/></Panel>)");
  const Handle<Node> first = At("first"), later = At("later");
  later->SetActive(false);
  const size_t rasterised = SpritePages::Shared().Rasterised();
  CheckedFrame("the first frame");
  EXPECT_EQ(SpritePages::Shared().Rasterised(), rasterised) << "under the cover from the first frame";
  later->SetActive(true);
  for (int frame = 0; frame < 3; ++frame) CheckedFrame(Format("under the cover, frame {0}", frame));
  EXPECT_EQ(SpritePages::Shared().Rasterised(), rasterised) << "appeared under the cover";

  At("cover")->Get<Picture>()->color = Color::Rgb(0xffffff, 0.99f);
  const Image uncovered = Renderer().Screenshot();
  CheckedFrame("the cover shows through");
  EXPECT_EQ(SpritePages::Shared().Rasterised(), rasterised + 2);
  for (const Handle<Node>& art : {first, later}) {
    art->SetActive(false);
    engine.Step();
    EXPECT_NE(Renderer().Screenshot().pixels, uncovered.pixels) << art->Name() << " showed through the cover";
    art->SetActive(true);
  }
}

// Changes of the cameras below that lie under an opaque part of the top camera do not show and are not drawn; once
// that part moves away, the kept picture under it shows them as they are now.
TEST_F(RedrawTest, ChangesUnderAnOpaqueBarOfTheTopCameraWaitUntilItUncoversThem) {
  Load(R"(<Camera pos="0 0 -5" background="#000000" layers="Default"/>
          <Camera pos="0 0 -5" depth="1" layers="Front"/>
          <SpriteRenderer sprite="flag" scale="1.6"/>
          <SpriteRenderer name="mover" sprite="flag" scale="0.2" pos="0 0.7" color="#ff00ff80"/>
          <MeshRenderer name="bar" layer="Front" quad="2.2 0.6" pos="0 0.8" color="#306090"/>)");
  // Frames drawn as the window gets them, with no whole picture between them to set the kept one right.
  const auto drawn = [this] {
    engine.Step();
    Device().counts = {};
    Renderer().Redraw();
    return Device().counts.passPixels;
  };
  CheckedFrame("the first frame");
  for (int step = 0; step < 3; ++step) {
    Move("mover", -0.5f + 0.3f * static_cast<float>(step), 0.7f);
    EXPECT_EQ(drawn(), 0) << "under the bar, step " << step;
  }
  CheckedFrame("after the moves under the bar");

  // Half under it, the half that shows is drawn, where the square was and where it is.
  Move("mover", 0.4f, 0);
  drawn();
  Move("mover", -0.4f, 0);
  const double open = drawn();
  Move("mover", 0.4f, 0.5f);
  drawn();
  Move("mover", -0.4f, 0.5f);
  const double half = drawn();
  EXPECT_GT(half, open / 4);
  EXPECT_LT(half, open * 3 / 4);
  CheckedFrame("half under the bar");

  Move("mover", 0.5f, 0.7f);
  drawn();
  Move("bar", 0, 0.2f);
  CheckedFrame("the bar slid down, uncovering where the square went");
  Move("bar", 0, 0.8f);
  drawn();
  Move("mover", -0.3f, 0.75f);
  drawn();
  At("bar")->Get<MeshRenderer>()->color = Color::Rgb(0x306090, 0.9f);
  CheckedFrame("the bar shows through where the square went");
  Move("mover", 0.2f, 0.75f);
  EXPECT_GT(drawn(), 0) << "moved under a bar that shows through";
  CheckedFrame("under a bar that shows through");
}

// A card that shrinks to nothing (or nearly) and grows back is drawn again, whole and where the redraw looks.
TEST_F(RedrawTest, AWidgetScaledToNothingIsDrawnAgainWhenItGrowsBack) {
  Load(R"(<Camera pos="0 0 -5" background="#000000" layers="Default"/>
          <Panel size="220" scale="0.01"><Picture name="card" texture="flag" size="60"/></Panel>)");
  const auto lit = [this] {
    const Image picture = Renderer().Screenshot();
    int64_t colored = 0;  // channels of colour away from the black background
    for (size_t i = 0; i < picture.pixels.size(); ++i) colored += i % 4 != 3 && picture.pixels[i] != 0;
    return colored;
  };
  CheckedFrame("the first frame");
  const auto shown = lit();
  ASSERT_GT(shown, 1000);
  for (const float small : {0.0f, 0.01f}) {
    At("card")->SetLocalScale(small);
    CheckedFrame(Format("scaled to {0}", small));
    EXPECT_LT(lit(), shown / 10) << small;
    Tween::Scale(At("card"), 1, 0.2f);
    CheckedFrame(Format("growing from {0}", small));
    engine.StepFor(0.3f);
    CheckedFrame(Format("grown from {0}", small));
    EXPECT_EQ(lit(), shown) << small;
  }
}

// A picture all of one colour keeps a few of its pixels (SpritePages): drawn over a square of some fifty pixels it
// still gives every pixel of the square that colour over the background, none of them bleeding from the page.
TEST_F(RedrawTest, APictureOfOneColourDrawnLargeIsThatColourEverywhere) {
  Load(R"(<Camera pos="0 0 -5" background="#102030" layers="Default"/>
          <Panel size="220" scale="0.01"><Picture texture="white" size="120" color="#ff00ff80"/></Panel>)");
  const Image picture = Renderer().Screenshot();
  const auto pixel = [&](int x, int y) {
    const uint8_t* at = picture.pixels.data() + 4 * (static_cast<size_t>(y) * picture.width + x);
    return std::array{at[0], at[1], at[2], at[3]};
  };
  const auto background = pixel(0, 0);
  int left = picture.width, right = -1, top = picture.height, bottom = -1;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (pixel(x, y) == background) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GT(right - left, 40);
  ASSERT_GT(bottom - top, 40);
  const auto tinted = pixel((left + right) / 2, (top + bottom) / 2);
  EXPECT_GT(tinted[0], background[0] + 50);
  int unlike = 0;
  for (int y = top + 1; y < bottom; ++y) {
    for (int x = left + 1; x < right; ++x) unlike += pixel(x, y) != tinted;
  }
  EXPECT_EQ(unlike, 0);
}

}  // namespace
