/*
 * Checks a camera's mappings between world, viewport, screen and local points, against worked
 * pixel positions and against each other.
 */
#include "platform/render/camera.h"

#include "platform/render/screen.h"
#include "platform/scene/scene_fixture.h"

namespace {

class CameraTest : public SceneTest {
 protected:
  // The screen's size outlives a test, so it is put back for those that follow.
  ~CameraTest() override { Screen::SetSize(540, 960); }
};

}  // namespace

TEST_F(CameraTest, TheDesignAreaFitsEveryScreenShape) {
  Load(R"(<Camera name="ui" pos="0 0 -5"/>)");
  // The top right corner of the 540 x 960 design area. The tighter side sets the scale: at 768 x
  // 1024 that is 1024 / 960, which puts the corner at x = 384 + 288 = 672, and at 1080 x 2340 it
  // is 2, so y = 1170 + 960 = 2130.
  const Vec3 design_corner = Vec3{270, 480, 0} / Screen::kDesignUnitsPerWorldUnit;
  for (auto [size, seen] :
       {std::pair<Vec2, Vec2>{{540, 960}, {540, 960}}, {{768, 1024}, {672, 1024}}, {{1080, 2340}, {1080, 2130}}}) {
    Screen::SetSize(ToInt32(size.x), ToInt32(size.y));
    EXPECT_THAT(At("ui")->Get<Camera>()->WorldToScreen(design_corner).XY(), IsNear(seen));
  }
}

TEST_F(CameraTest, PointsRaysAndTheMatrixAgreeInPerspective) {
  Load(R"(<Camera name="world" orthographic="false" pos="1 6 -8" rotation="35 -10 5" scale="3" layers="Default"/>
          <Camera name="ui" pos="0 0 -5" depth="1" layers="all"/>
          <Node name="table" pos="0.5 0 1" rotation="90 20 0" scale="2 0.5 0"/>)");
  const Handle<Camera> world = At("world")->Get<Camera>();
  const Handle<Camera> ui = At("ui")->Get<Camera>();
  const Vec3 point = At("table")->ToWorld({0.4f, -1.5f, 0});
  const Vec3 screen = world->WorldToScreen(point);

  EXPECT_THAT(world->ScreenToWorld(screen), IsNear(point));
  // The viewport runs from 0 to 1 and the projection from -1 to 1, hence twice the one less 1.
  EXPECT_THAT(world->ViewProjection().Project(point).XY(), IsNear(world->WorldToViewport(point).XY() * 2 - Vec2{1, 1}));
  EXPECT_THAT(world->ScreenToLocal(screen.XY(), *At("table")).value(), IsNear(Vec2{0.4f, -1.5f}));
  EXPECT_THAT(ui->WorldToViewport(ui->Overlay(*world, point)).XY(), IsNear(world->WorldToViewport(point).XY()));
  EXPECT_FALSE(ui->ScreenToLocal({270, 480}, *At("table")));  // seen edge on

  // Both cameras show layer 0. The one with the greater depth is given until it is disabled.
  EXPECT_EQ(Camera::ForLayer(0), ui);
  ui->SetEnabled(false);
  EXPECT_EQ(Camera::ForLayer(0), world);
}
