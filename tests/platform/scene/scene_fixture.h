#pragma once

#include "platform/scene/probes.h"
#include "testing.h"

MATCHER_P(IsNear, wanted, "") { return Distance(arg, wanted) < 2e-3f; }

// An engine over an empty asset folder. A logged error that the test does not take fails it.
class SceneTest : public testing::Test {
 protected:
  SceneTest() { HookProbe::journal.Clear(); }
  ~SceneTest() override { EXPECT_EQ(TakeErrors(), ""); }

  void WriteAsset(const std::string& path, std::string_view text) {
    File::WriteAtomic(assets.Path() + "/" + path, text);
  }
  Ref<Scene> Load(const std::string& nodes) { return Scenes::LoadText("<Scene>" + nodes + "</Scene>"); }
  static Handle<Node> At(std::string_view path) { return Scenes::FindNode(path); }
  std::string TakeErrors() { return Text::Join(std::exchange(log.entries, {}).Select(&LogEntry::message), "\n"); }

  File::TemporaryFolder assets;
  Log::Capture log;
  Engine engine{{.asset_roots = {assets.Path()}}};
};
