#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/renderers.h"
#include "platform/render/screen.h"
#include "platform/render/sprite_pages.h"
#include "platform/scene/scene_fixture.h"

namespace {

MATCHER_P(IsAbout, wanted, "") {
  for (int shift : {0, 8, 16}) {
    if (std::abs((arg >> shift & 255) - (wanted >> shift & 255)) > 4) return false;
  }
  return true;
}

// An island of 512 texels: opaque within a circle, a soft shore around it, clear beyond, and a translucent lake in the
// middle.
Image Island() {
  Image island(512, 512);
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      const float distance = std::hypot(static_cast<float>(x - 256), static_cast<float>(y - 256));
      const float alpha = distance < 40 ? 0.5f : Clamp01((200 - distance) / 30);
      const auto byte = [alpha](int channel) { return static_cast<uint8_t>(std::lround(channel * alpha)); };
      std::ranges::copy(std::array{byte(40 + x / 4), byte(180), byte(60 + y / 4), byte(255)}, island.At(x, y));
    }
  }
  return island;
}

// The most that a channel of a pixel differs between two pictures of one size.
int LargestDifference(const Image& one, const Image& other) {
  int largest = 0;
  for (size_t i = 0; i < one.pixels.size(); ++i) largest = std::max(largest, std::abs(one.pixels[i] - other.pixels[i]));
  return largest;
}

// Draws with real OpenGL on a screen of 100 x 100 pixels that shows the world from -1 to 1.
class DrawingTest : public SceneTest {
 protected:
  DrawingTest() {
    Screen::SetSize(100, 100);
    // Red and green above, blue and white below.
    Image flag(100, 100);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        const int rgb = y < 50 ? (x < 50 ? 0xff0000 : 0x00ff00) : (x < 50 ? 0x0000ff : 0xffffff);
        std::ranges::copy(std::array{rgb >> 16, rgb >> 8 & 255, rgb & 255, 255}, flag.At(x, y));
      }
    }
    WriteAsset("flag.png", EncodePng(flag));
    WriteAsset("layers.txt", "Default\nSpared\n");
  }
  ~DrawingTest() override {
    Screen::SetSize(540, 960);
    Screen::SetRenderScale(1);
  }

  // The 0xRRGGBB at a world point in the latest picture.
  int ColorAt(float x, float y) const {
    const uint8_t* pixel = picture.At(ToInt32((x + 1) / 2 * picture.width), ToInt32((1 - y) / 2 * picture.height));
    return pixel[0] << 16 | pixel[1] << 8 | pixel[2];
  }
  void Shoot() {
    engine.Step();
    picture = engine.Use<FrameRenderer>().Screenshot();
  }
  void Show(const std::string& nodes, const std::string& camera = "") {
    if (shown) Scenes::Unload(shown);
    shown = Load(R"(<Camera name="eye" pos="0 0 -5" background="#000000" )" + camera + "/>" + nodes);
    Shoot();
  }

  Ref<Scene> shown;
  Image picture;
};

}  // namespace

TEST_F(DrawingTest, SpritesAndMaterialsGiveTheirColours) {
  // The colour of the upper left quarter, over a dark blue ground.
  const std::pair<const char*, int> cases[] = {
      {"", 0xff0000},
      {R"(flipX="true")", 0x00ff00},
      {R"(flipY="true")", 0x0000ff},
      {R"(rotation="90")", 0x00ff00},
      {R"(alpha="0.5")", 0x800020},
      {R"(_Color="#808080")", 0x800000},
      {R"(_Saturation="0")", 0x4c4c4c},
      {R"(material="Additive")", 0xff0040},
      {R"(sortingOrder="-1")", 0x000040},
      {R"(sortingOrder="-1" sortingLayer="Card")", 0xff0000},
      {R"(layer="Spared")", 0x000040},
  };
  for (auto [settings, color] : cases) {
    Show(Format(R"(<MeshRenderer quad="2" solid="false" color="#000040"/><SpriteRenderer sprite="flag" {0}/>)",
                settings),
         R"(layers="Default")");
    EXPECT_THAT(ColorAt(-0.25f, 0.25f), IsAbout(color)) << settings;
  }
}

TEST_F(DrawingTest, ACutIsMeasuredFromTheLowerLeftCorner) {
  Show(R"(<SpriteRenderer name="part"/>)");
  At("part")->Get<SpriteRenderer>()->sprite = Texture::Load("flag")->Cut({0, 0, 100, 50})->Cut({0, 0, 40, 40});
  Shoot();
  EXPECT_THAT(ColorAt(0.15f, 0.15f), IsAbout(0x0000ff));
  EXPECT_THAT(ColorAt(0.25f, 0), IsAbout(0));
}

TEST_F(DrawingTest, SolidsHideWhatIsBehindThemAndShowOnlyTheirFronts) {
  Show(R"(<SpriteRenderer sprite="flag" pos="0 0 2" scale="9" sortingOrder="5"/>
          <MeshRenderer cuboid="1" color="#ffff00"/>
          <MeshRenderer quad="2" pos="0 0 1" color="#00ffff"/>
          <MeshRenderer quad="9" pos="0 0 -2" rotation="0 180 0" color="#ff00ff"/>)",
       R"(orthographic="false")");
  EXPECT_THAT(ColorAt(0, 0), IsAbout(0xffff00));
  EXPECT_THAT(ColorAt(0.25f, 0), IsAbout(0x00ffff));
  EXPECT_THAT(ColorAt(-0.6f, 0.6f), IsAbout(0xff0000));
}

TEST_F(DrawingTest, EffectsSpareWhatALaterCameraDraws) {
  const std::string nodes = R"(<SpriteRenderer sprite="flag" scale="2"/>
                               <Camera depth="1" layers="Spared"/>
                               <MeshRenderer layer="Spared" quad="0.2" pos="0.8 0.8" color="#ff00ff"/>)";
  Show(nodes, R"(layers="Default" grayscale="1" brightness="0.5")");
  EXPECT_THAT(ColorAt(-0.5f, 0.5f), IsAbout(0x262626));
  EXPECT_THAT(ColorAt(0.8f, 0.8f), IsAbout(0xff00ff));

  Show(nodes, R"(layers="Default" blur="100")");
  EXPECT_THAT(ColorAt(-0.7f, 0.7f), IsAbout(0xff0000));
  EXPECT_GT(ColorAt(-0.06f, 0.7f) >> 8 & 255, 30);  // green has run into the red
  EXPECT_THAT(ColorAt(0.8f, 0.8f), IsAbout(0xff00ff));
}

TEST_F(DrawingTest, ACamerasTargetShowsUprightAndReadsBack) {
  Show(R"(<Camera name="baker" layers="Spared" orthographicSize="0.5"/>
          <SpriteRenderer layer="Spared" sprite="flag"/>
          <SpriteRenderer name="display" scale="4"/>)",
       R"(layers="Default")");
  const Handle<Camera> baker = At("baker")->Get<Camera>();
  At("display")->Get<SpriteRenderer>()->sprite = baker->target = Texture::Blank(50, 50);
  Screen::SetRenderScale(0.5f);
  Shoot();
  EXPECT_EQ(picture.width, 50);
  EXPECT_THAT(ColorAt(-0.8f, 0.8f), IsAbout(0xff0000));

  picture = baker->Capture(40, 20);
  EXPECT_THAT(ColorAt(-0.25f, -0.5f), IsAbout(0x0000ff));
  EXPECT_EQ(picture.At(0, 0)[3], 0);
  EXPECT_EQ(baker->target->Width(), 50);
}

TEST_F(DrawingTest, APictureBakedBeforeTheFirstScreenshotIsKept) {
  engine.Use<FrameRenderer>();
  Load(R"(<Camera name="baker" enabled="false" orthographicSize="0.5"/><SpriteRenderer name="model" sprite="flag"/>)");
  const Ref<Texture> baked = At("baker")->Get<Camera>()->target = Texture::Blank(50, 50);
  At("baker")->Get<Camera>()->Render();
  At("model")->Get<SpriteRenderer>()->sprite = baked;
  Show("");
  EXPECT_THAT(ColorAt(-0.1f, 0.1f), IsAbout(0xff0000));
}

// A bake's art lies on a page of its own; baked from there or from the screens' page where the screen shows it at the
// same size, the picture is the same, pixel for pixel.
TEST_F(DrawingTest, ABakedPictureIsTheSameFromTheBakesPageAsFromTheScreens) {
  SpritePages& pages = SpritePages::Shared();
  const auto idle = [&pages] {
    for (int frame = 0; frame < 1900; ++frame) pages.BeginFrame();
  };
  const auto bake = [this] {
    Camera& baker = *At("baker")->Get<Camera>();
    baker.target = Texture::Blank(50, 50);
    baker.Render();
    return engine.Use<FrameRenderer>().Read(*baker.target);
  };
  const std::string baked = R"(<Camera name="baker" layers="Spared" orthographicSize="0.5" enabled="false"/>
                               <SpriteRenderer layer="Spared" sprite="icon_star"/>)";
  Show(baked, R"(layers="Default")");
  idle();
  ASSERT_EQ(pages.PixelsHeld(), 0u) << "every page let go";
  const size_t rasterised = pages.Rasterised();
  const Image fromItsOwn = bake();
  EXPECT_EQ(pages.Rasterised(), rasterised + 1);
  EXPECT_EQ(pages.PixelsHeld(), 2048u * 256) << "a bake's page, counted by its rows";
  EXPECT_THAT(fromItsOwn.pixels, testing::Contains(testing::Ne(0)));

  idle();
  Show(baked + R"(<SpriteRenderer sprite="icon_star"/>)", R"(layers="Default")");
  EXPECT_EQ(pages.PixelsHeld(), 2048u * 2048) << "the screens' page, counted as when full";
  const Image fromTheScreens = bake();
  EXPECT_EQ(pages.Rasterised(), rasterised + 2) << "the bake took the screen's";
  EXPECT_EQ(fromTheScreens.pixels, fromItsOwn.pixels);
}

TEST_F(DrawingTest, WidgetsFlipFillFitAndMaskTheirPictures) {
  Image lower_half(4, 4);
  std::ranges::fill(std::span(lower_half.pixels).last(lower_half.pixels.size() / 2), 255);
  WriteAsset("lower_half.png", EncodePng(lower_half));
  constexpr int kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kWhite = 0xffffff, kNone = 0;
  struct Case {
    const char* picture;
    std::array<int, 4> corners;  // upper left, upper right, lower left, lower right
    const char* panel = "";
  };
  const Case cases[] = {
      {"", {kRed, kGreen, kBlue, kWhite}},
      {R"(flip="Both")", {kWhite, kBlue, kGreen, kRed}},
      {R"(fillAmount="0.5" fillDirection="RightToLeft")", {kNone, kGreen, kNone, kWhite}},
      {R"(fillAmount="0.5" fillDirection="TopToBottom" flip="Vertically")", {kBlue, kWhite, kNone, kNone}},
      {R"(fillAmount="0.75" fillDirection="Clockwise")", {kNone, kGreen, kBlue, kWhite}},
      {R"(fillAmount="0.25" fillDirection="CounterClockwise")", {kRed, kNone, kNone, kNone}},
      {R"(uvRect="0 0.5 1 0.5")", {kNone, kNone, kNone, kNone}},  // in proportion, so it misses the corners
      {R"(uvRect="0 0.5 1 0.5" fit="Cover")", {kRed, kGreen, kRed, kGreen}},
      {R"(uvRect="0 0 0.5 1" fit="Tile")", {kRed, kRed, kBlue, kBlue}},
      {"", {kNone, kNone, kBlue, kWhite}, R"(mask="lower_half")"},
      {"", {kNone, kGreen, kNone, kWhite}, R"(clip="true" clipOffset="100 0")"},
  };
  for (const Case& each : cases) {
    Show(Format(R"(<Panel size="200" scale="0.01" {0}><Picture texture="flag" size="200" {1}/></Panel>)", each.panel,
                each.picture));
    for (int i = 0; i < 4; ++i) {
      EXPECT_THAT(ColorAt(i % 2 ? 0.8f : -0.8f, i < 2 ? 0.8f : -0.8f), IsAbout(each.corners[i]))
          << each.panel << each.picture << " corner " << i;
    }
  }
}

TEST_F(DrawingTest, AreasBeyondTheRevealedOneLieInFog) {
  Show(R"(<SpriteRenderer name="map" sprite="flag" scale="2" _Clip="0.5" _CurrentArea="0.5"/>)");
  At("map")->Get<SpriteRenderer>()->material->areaMap = Texture::Load("flag");
  Shoot();
  EXPECT_THAT(ColorAt(0.5f, 0.5f), IsAbout(0x00ff00));
  EXPECT_LT(ColorAt(0.5f, -0.5f) >> 16, 0xd0);
}

TEST_F(DrawingTest, BrokenPicturesAndMeshesAreReportedAndTheFrameGoesOn) {
  WriteAsset("torn.png", "not a picture");
  EXPECT_FALSE(Texture::Load("torn"));
  EXPECT_THAT(TakeErrors(), testing::HasSubstr("torn.png"));
  EXPECT_FALSE(Texture::Load("../flag"));

  Show(R"(<MeshRenderer name="mesh" quad="1"/><SpriteRenderer sprite="flag"/>)");
  At("mesh")->Get<MeshRenderer>()->mesh->triangles[0] = 99;
  Shoot();
  EXPECT_THAT(TakeErrors(), testing::HasSubstr("missing vertex"));
  EXPECT_THAT(ColorAt(-0.25f, 0.25f), IsAbout(0xff0000));
}

// A large picture on a flat quad is drawn in cells, its wholly transparent ones left out and its opaque ones drawn
// without blending: the picture is the one that the quad drawn whole gives, in perspective too.
TEST_F(DrawingTest, AQuadDrawnInCellsGivesThePictureOfTheQuadDrawnWhole) {
  WriteAsset("island.png", EncodePng(Island()));
  // Vector art is rasterised no larger than the quad shows it: a larger screen gives it the texels that cells divide.
  Screen::SetSize(1024, 1024);
  for (const char* camera : {"", R"(orthographic="false")"}) {
    GlDevice& device = engine.Use<FrameRenderer>().Device();
    int64_t drawCalls = 0;
    const auto shoot = [&](bool inCells) {
      MeshRenderer::drawInCells = inCells;
      device.counts = {};
      Show(R"(<MeshRenderer quad="2" color="#3050a0" pos="0 0 1"/>
              <MeshRenderer quad="1.8" texture="island" textureDetail="4" solid="false" rotation="20 10 5"/>)",
           camera);
      drawCalls = device.counts.drawCalls;
      return picture;
    };
    const Image whole = shoot(false);
    const int64_t wholeCalls = drawCalls;
    const Image inCells = shoot(true);
    MeshRenderer::drawInCells = true;
    EXPECT_EQ(drawCalls, wholeCalls + 1) << "the opaque cells go in a batch of their own";
    EXPECT_LE(LargestDifference(whole, inCells), 1) << camera;
  }
}

// Cells are counted over the texels that a quad shows: a card's face, a small cell of a large atlas, is drawn whole,
// and so is a picture that a camera bakes, whose cells are all mixed as far as anyone can tell, where cutting them
// only added triangles.
TEST_F(DrawingTest, AQuadIsDrawnInCellsOnlyWhereThePartOfThePictureThatItShowsGainsByThem) {
  WriteAsset("island.png", EncodePng(Island()));
  Screen::SetSize(1024, 1024);  // as above
  struct Case {
    const char* what;
    Rect part;  // of the picture, which the quad's corners show
    bool baked;
    bool inCells;
  };
  const Case cases[] = {
      {"the whole island", {0, 0, 1, 1}, false, true},
      {"a tenth of it on a side, flipped", {0.55f, 0.45f, -0.1f, 0.1f}, false, false},
      {"most of it, from near a corner", {0.05f, 0.05f, 0.625f, 0.625f}, false, true},
      {"the whole of a picture baked by a camera", {0, 0, 1, 1}, true, false},
  };
  GlDevice& device = engine.Use<FrameRenderer>().Device();
  for (const Case& each : cases) {
    const auto shoot = [&](bool inCells) {
      MeshRenderer::drawInCells = inCells;
      Show(R"(<Camera name="baker" layers="Spared" enabled="false"/>
              <SpriteRenderer layer="Spared" sprite="flag" scale="2"/>
              <MeshRenderer name="quad" quad="1.8" texture="island" textureDetail="4" solid="false"
                            rotation="10 20 0"/>)",
           R"(layers="Default" orthographic="false")");
      MeshRenderer& quad = *At("quad")->Get<MeshRenderer>();
      if (each.baked) {
        Camera& baker = *At("baker")->Get<Camera>();
        quad.material->mainTexture = baker.target = Texture::Blank(512, 512);
        baker.Render();
      }
      const Rect& part = each.part;
      quad.mesh = quad.mesh->Copy();
      quad.mesh->uv = {{part.x, part.y},
                       {part.x, part.y + part.height},
                       {part.x + part.width, part.y + part.height},
                       {part.x + part.width, part.y}};
      device.counts = {};
      Shoot();
      return std::pair(picture, device.counts.drawnCorners);
    };
    const auto [whole, wholeCorners] = shoot(false);
    const auto [drawn, corners] = shoot(true);
    MeshRenderer::drawInCells = true;
    EXPECT_EQ(corners > wholeCorners, each.inCells)
        << each.what << ": " << corners << " corners, " << wholeCorners << " drawn whole";
    EXPECT_LE(LargestDifference(whole, drawn), 1) << each.what;
  }
}

// A picture with nothing to leave out is one cell: an opaque one is a single quad drawn without blending, a wholly
// transparent one draws nothing.
TEST_F(DrawingTest, AQuadOverAPictureOfOneCoverIsDrawnAsOneCell) {
  Image field(512, 512);
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) std::ranges::copy(std::array{x / 2, 120, y / 2, 255}, field.At(x, y));
  }
  struct Case {
    const char* what;
    Image pixels;
    int64_t corners;  // drawn in cells
    bool unblended;
  };
  const Case cases[] = {{"opaque", field, 6, true}, {"transparent", Image(512, 512), 0, false}};
  GlDevice& device = engine.Use<FrameRenderer>().Device();
  device.countPixels = true;
  for (const Case& each : cases) {
    const Ref<Texture> texture = Texture::Blank(512, 512);
    texture->Pixels()->Write(0, 0, each.pixels);
    const auto shoot = [&](bool inCells) {
      MeshRenderer::drawInCells = inCells;
      Show(
          R"(<MeshRenderer name="quad" quad="1.8" texture="flag" textureDetail="4" solid="false" rotation="10 20 0"/>)",
          R"(orthographic="false")");
      At("quad")->Get<MeshRenderer>()->material->mainTexture = texture;
      device.counts = {};
      Shoot();
      return std::pair(picture, device.counts);
    };
    const auto [whole, wholeCounts] = shoot(false);
    const auto [drawn, counts] = shoot(true);
    MeshRenderer::drawInCells = true;
    EXPECT_EQ(wholeCounts.drawnCorners, 6) << each.what;
    EXPECT_EQ(counts.drawnCorners, each.corners) << each.what;
    EXPECT_EQ(counts.unblendedPixels > 0, each.unblended) << each.what;
    EXPECT_LE(LargestDifference(whole, drawn), 1) << each.what;
  }
  device.countPixels = false;
}
