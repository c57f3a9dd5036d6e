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
    const DrawList& list = painter.Paint(queue, eye, 100);
    EXPECT_EQ(!list.Indices().empty(), painted) << name;
    // Behind the eye its scale would ask for the largest picture there is.
    if (!painted) EXPECT_EQ(SpritePages::Shared().Rasterised(), rasterised) << name;
  }
}

}  // namespace
