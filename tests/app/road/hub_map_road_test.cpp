#include "app/hub/hub_fixture.h"
#include "app/hub/main_menu.h"
#include "app/road/mode_road.h"
#include "app/world_map/world_map.h"
#include "platform/render/screen.h"
#include "ui/framework/gestures/draggable_target.h"

namespace {

// A veteran past the campaign's chapters, whose map shows every mode with its shortcuts and buttons.
class HubMapRoad : public ModeRoad {
 protected:
  // Drags the map by touch, a stretch of the screen at a time, until it stands at that end of its bounds: to the north
  // the finger goes down the screen, to the south up.
  void DragToTheEnd(bool north) {
    const Handle<DraggableTarget> rig = WorldMap::Instance->cameraDraggableTarget;
    const float end = north ? rig->currentSetting->Top() : rig->currentSetting->Bottom();
    const Vec2 screen = game->GetFrontEnd().Size();
    for (int drags = 0; drags < 4 && std::abs(rig->GetNode()->LocalPosition().y - end) > 1; ++drags) {
      const Vec2 from{screen.x / 2, screen.y * (north ? 0.6f : 0.35f)};
      const Vec2 to{screen.x / 2, screen.y * (north ? 0.35f : 0.6f)};
      constexpr int kSteps = 15;
      for (int step = 0; step <= kSteps + 6; ++step) {
        game->GetFrontEnd().InjectPointer(Lerp(from, to, std::min(static_cast<float>(step) / kSteps, 1.0f)), true);
        driver->Wait(1.0f / 60);
      }
      game->GetFrontEnd().InjectPointer(to, false);
      driver->Wait(1.5f);  // it coasts, and springs back from beyond its bounds
    }
    ASSERT_NEAR(rig->GetNode()->LocalPosition().y, end, 1) << (north ? "the north end" : "the south end");
  }
};

}  // namespace

// Dragged by touch to its north and to its south end at each size, the map keeps every place's name, time, notice
// and red badge clear of the hub's side buttons, with all that a grown player's hub shows.
TEST_F(HubMapRoad, AVeteransMapDraggedToEitherEndLeavesEveryPlacesWordsClearOfTheSideButtons) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Level", 60);
    profile["ModStarRecord"].AsMap().Set("Outpost", List<int>::Filled(40, 3));
    profile["ModClearRecord"].AsMap().Set("Outpost", List<int>::Filled(40, 6));
  });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Shot("hub-map-rest");
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    driver->Wait(0.5f);
    for (const bool north : {true, false}) {
      DragToTheEnd(north);
      const std::string where = std::to_string(width) + "x" + std::to_string(height) + (north ? " north" : " south");
      const WordsUnderTheColumns seen = WordsUnderTheSideColumns(game->GetFrontEnd(), *MainMenu::Instance);
      EXPECT_GE(seen.buttons, 8) << where;
      EXPECT_GE(seen.words, 8) << where;
      EXPECT_GE(seen.badges, 3) << where;
      EXPECT_EQ(seen.covered, List<std::string>{}) << where;
    }
  }
  DragToTheEnd(true);
  Shot("hub-map-north");
  DragToTheEnd(false);
  Shot("hub-map-south");
}
