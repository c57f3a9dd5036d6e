#pragma once

#include "platform/render/screen.h"
#include "platform/scene/front_end.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "testing.h"

// The game's own theme and templates on a 540 x 960 screen, with no OpenGL. A logged error fails the test.
class WidgetTest : public testing::Test {
 protected:
  ~WidgetTest() override { EXPECT_THAT(log.entries.Select(&LogEntry::message).Items(), testing::IsEmpty()); }

  Ref<Scene> Show(const std::string& widgets) {
    const Ref<Scene> scene = Scenes::LoadText("<Scene><UIRoot name='root'>" + widgets + "</UIRoot></Scene>");
    engine.Step();
    return scene;
  }
  template <class T>
  static Handle<T> At(std::string_view path) {
    return Scenes::FindNode(path)->Get<T>();
  }
  static Rect PlaceOf(std::string_view path) { return At<Widget>(path)->BoundsIn(Scenes::FindNode("root")); }

  // Points are design units from the middle of the screen.
  static Vec2 OnScreen(Vec2 point) { return point * Screen::Scale() + Screen::Size() / 2; }
  void Point(Vec2 point, bool down) {
    Input::InjectPointer(OnScreen(point), down);
    engine.Step();
  }
  void Tap(Vec2 point) {
    Point(point, true);
    Point(point, false);
  }
  // In ten frames; then the finger rests for `rest` seconds before it lifts.
  void Drag(Vec2 from, Vec2 to, float rest = 0.4f) {
    for (int step = 0; step <= 10; ++step) Point(Lerp(from, to, static_cast<float>(step) / 10), true);
    if (rest > 0) engine.StepFor(rest);
    Point(to, false);
  }

  Log::Capture log;
  Engine engine;
  std::unique_ptr<FrontEnd> front_end = OpenFrontEnd(engine, {.headless = true});
};
