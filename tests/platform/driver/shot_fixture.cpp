/*
 * Resizes the screen, lets the caller's layout settle and only then has the driver save a picture,
 * size by size, and does nothing at all unless the environment names a folder.
 */
#include "platform/driver/shot_fixture.h"

#include <cstdlib>

#include "platform/driver/driver.h"
#include "platform/render/screen.h"

void ShotAtEachSize(Driver& driver, const std::string& name, const std::function<void()>& settle) {
  const char* folder = std::getenv("VORENDAL_SHOTS");
  if (!folder) return;
  File::MakeFolder(folder);
  // The game's own size comes last, so that play goes on at it.
  struct Size {
    int width, height;
    const char* suffix;
  };
  for (const Size& size : {Size{768, 1024, "768"}, Size{540, 1260, "540x1260"}, Size{540, 960, "540"}}) {
    Screen::SetSize(size.width, size.height);
    settle();
    driver.Shot(Format("{0}/{1}-{2}.png", folder, name, size.suffix));
  }
}

void ShotAtSizes(Driver& driver, const std::string& name, const std::vector<std::pair<int, int>>& sizes,
                 const std::function<void()>& settle) {
  const char* folder = std::getenv("VORENDAL_SHOTS");
  if (!folder) return;
  File::MakeFolder(folder);
  // With an empty list the folder is still made, but the screen keeps its size and no picture is
  // taken.
  for (const auto& [width, height] : sizes) {
    Screen::SetSize(width, height);
    settle();
    driver.Shot(Format("{0}/{1}-{2}x{3}.png", folder, name, width, height));
  }
}
