#include "platform/render/painter.h"

#include "platform/render/camera.h"
#include "platform/render/sprite_pages.h"
#include "platform/scene/scene_fixture.h"

namespace {

using PainterTest = SceneTest;

// A perspective camera five units back from three small panels, each with a picture of its own: one in front of it,
// one turned so that it reaches past the eye, and one wholly behind it.
TEST_F(PainterTest, AWidgetWhollyBehindThePerspectiveCameraIsNeitherPaintedNorRasterised) {
  Load(R"(<Camera name="eye" pos="0 0 -5" orthographic="false" layers="Default"/>
          <Panel name="ahead" size="220" scale="0.01"><Sprite sprite="icon_calendar" size="60"/></Panel>
          <Panel name="across" size="220" scale="0.01" pos="0 0 -5" rotation="0 60 0">
            <Sprite sprite="icon_chest" size="60"/>
          </Panel>
          <Panel name="behind" size="220" scale="0.01" pos="0 0 -8"><Sprite sprite="icon_crown" size="60"/></Panel>)");
  const Camera& eye = *At("eye")->Get<Camera>();
  const std::pair<const char*, bool> cases[] = {{"ahead", true}, {"across", true}, {"behind", false}};
  std::vector<Handle<Node>> panels;
  for (auto [name, painted] : cases) panels.push_back(At(name));
  for (size_t shown = 0; shown < panels.size(); ++shown) {
    const auto [name, painted] = cases[shown];
    for (size_t i = 0; i < panels.size(); ++i) panels[i]->SetActive(i == shown);
    engine.Step();
    DrawQueue queue;
    queue.Collect();
    Painter painter;
    const size_t rasterised = SpritePages::Shared().Rasterised();
    const DrawList& list = painter.Paint(queue, eye, {100, 100});
    EXPECT_EQ(!list.Indices().empty(), painted) << name;
    // Behind the eye its scale would ask for the largest picture there is.
    if (!painted) EXPECT_EQ(SpritePages::Shared().Rasterised(), rasterised) << name;
  }
}

// A glow scaled far past a 540 x 960 window is rasterised no larger than the window can show of it, by its drawn
// rectangle, whether the node or the camera's distance enlarges it; one that fits is rasterised at the size it shows.
TEST_F(PainterTest, APictureDrawnPastTheWindowIsRasterisedNoLargerThanTheWindow) {
  struct Case {
    std::string nodes;
    int least, most;  // the side rasterised, in pixels
  };
  // The panel holds design units, one a pixel of a 540 x 960 picture.
  constexpr const char* kFlat =
      R"(<Camera name="eye" pos="0 0 -5" layers="Default"/><Panel scale="0.0020833">{0}</Panel>)";
  const Case cases[] = {
      {Format(kFlat, R"(<Sprite sprite="glow" size="128" scale="2"/>)"), 256, 363},
      {Format(kFlat, R"(<Sprite sprite="glow" size="128" scale="22"/>)"), 960, 1358},
      // Only a corner shows: the part that shows is as sharp as the window's side it spans.
      {Format(kFlat, R"(<Sprite sprite="glow" size="128" scale="22" pos="1300 1300 0"/>)"), 960, 1358},
      // A tenth of a unit from a perspective camera.
      {R"(<Camera name="eye" pos="0 0 -5" orthographic="false" layers="Default"/>
          <Panel size="220" scale="0.01" pos="0 0 -4.9"><Sprite sprite="glow" size="128"/></Panel>)",
       960, 1358},
  };
  for (const Case& each : cases) {
    const Ref<Scene> scene = Load(each.nodes);
    engine.Step();
    DrawQueue queue;
    queue.Collect();
    Painter painter;
    SpritePages::Shared().BeginFrame(true);
    const DrawList& list = painter.Paint(queue, *At("eye")->Get<Camera>(), {540, 960});
    ASSERT_EQ(list.Batches().size(), 1u) << each.nodes;
    // The picture's own pixels, wherever it lies: on a shared page or alone.
    const Surface& surface = *list.Batches()[0].texture;
    float least = 1, most = 0;
    for (const Vertex& vertex : list.Vertices())
      least = std::min(least, vertex.uv.x), most = std::max(most, vertex.uv.x);
    const int side = ToInt32((most - least) * static_cast<float>(surface.Width()));
    EXPECT_GE(side, each.least) << each.nodes;
    EXPECT_LE(side, each.most) << each.nodes;
    Scenes::Unload(scene);
    engine.Step();
  }
}

}  // namespace
