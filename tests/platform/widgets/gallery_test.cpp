/*
 * Walks the gallery scenes at three screen sizes, tapping buttons by name through the driver, and
 * checks that text fits, that a box settles and that effects run and end. A test loads its scene,
 * then Shoot waits, takes the screenshot, checks its size and saves it.
 */
#include "platform/driver/driver.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "testing.h"

namespace {

// The gallery at one screen size. Its pictures are left in the build folder, under gallery/, to be looked at.
class GalleryTest : public testing::TestWithParam<std::pair<int, int>> {
 protected:
  // Runs before the members are destroyed, so it judges what was logged from the capture's start
  // to the end of the test.
  ~GalleryTest() override { EXPECT_THAT(log.entries.Select(&LogEntry::message).Items(), testing::IsEmpty()); }

  void Shoot(const std::string& name, float after_seconds = 0.7f) {
    driver.Wait(after_seconds);
    const Image picture = engine.Use<FrameRenderer>().Screenshot();
    EXPECT_EQ(std::pair(picture.width, picture.height), GetParam());
    File::WriteAtomic(Format("{0}/gallery/{1}_{2}.png", Paths::BuildDir(), name, picture.width), EncodePng(picture));
  }

  // Declared first so that errors from the engine's own start are caught; the driver comes last
  // since it needs the two above it.
  Log::Capture log;
  Engine engine{{.extra_asset_roots = {Paths::SourceDir() + "/tests/platform/assets"}}};
  std::unique_ptr<FrontEnd> front_end = OpenFrontEnd(engine, {"", GetParam().first, GetParam().second, true});
  Driver driver{engine, *front_end};
};

}  // namespace

TEST_P(GalleryTest, EveryPageCanBeUsedAndNoTextIsCutOrOffScreen) {
  Scenes::LoadNow("Gallery");
  const Rect screen{0, 0, front_end->Size().x, front_end->Size().y};
  for (const std::string page : {"Rewards", "Controls", "Text", "Dialog"}) {
    driver.Tap("show" + page);
    Shoot(page);
    for (SeenWidget seen : front_end->VisibleWidgets()) {
      if (seen.text.empty()) continue;
      EXPECT_FALSE(seen.node->Get<Label>()->IsTruncated()) << seen.text;
      // Two opposite corners inside mean that the whole rectangle is inside.
      EXPECT_TRUE(screen.Contains({seen.place.x, seen.place.y}) &&
                  screen.Contains({seen.place.Right(), seen.place.Top()}))
          << seen.text;
    }
  }
  EXPECT_THROW(driver.Tap("showText"), DriveError);  // behind the dialog
  driver.Tap("no");
  EXPECT_TRUE(driver.IsVisible("rewardList"));
}

TEST_P(GalleryTest, BoxesComeToRestOnTheFloorOfTheWorld) {
  Scenes::LoadNow("GalleryWorld");
  driver.Wait(4);
  Shoot("World");
  EXPECT_NEAR(Scenes::FindNode("box")->WorldPosition().y, 0.5f, 0.05f);
}

TEST_P(GalleryTest, EveryEffectShowsAndOnlyTheLoopsGoOn) {
  Scenes::LoadNow("GalleryEffects");
  const List<Handle<Node>> effects = Scenes::FindNode("effects")->Children();
  // Taken at 0.2 s, while effects that run once still have particles to count.
  Shoot("Effects", 0.2f);
  for (Handle<Node> effect : effects) EXPECT_GT(effect->Get<ParticleSystem>()->Count(), 0) << effect->Name();
  driver.Wait(2);
  for (Handle<Node> effect : effects) {
    // Checks both ways: a looping effect must be alive, and one that does not loop must have
    // ended.
    EXPECT_EQ(effect->Get<ParticleSystem>()->IsAlive(), effect->Get<ParticleSystem>()->loop) << effect->Name();
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, GalleryTest,
                         testing::Values(std::pair(540, 960), std::pair(768, 1024), std::pair(1080, 2340)));
