#include "platform/driver/shot_fixture.h"

#include <cstdlib>

#include "platform/driver/driver.h"
#include "platform/render/screen.h"

void ShotAtEachSize(Driver& driver, const std::string& name, const std::function<void()>& settle) {
  const char* folder = std::getenv("VORENDAL_SHOTS");
  if (!folder) return;
  File::MakeFolder(folder);
  for (const auto& [width, height] : {std::pair{768, 1024}, {1080, 2340}, {540, 960}}) {
    Screen::SetSize(width, height);
    settle();
    driver.Shot(Format("{0}/{1}-{2}.png", folder, name, width));
  }
}
