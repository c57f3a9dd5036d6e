#pragma once

#include "core/services/cdn.h"
#include "platform/device/app_folders.h"
#include "platform/net/fake_web_server.h"
#include "platform/net/http_client.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "testing.h"

// A fresh install with a content server of its own. A logged error that the test does not take fails it.
class ServicesTest : public testing::Test {
 protected:
  ServicesTest() {
    ClientUtil::SetCdnUrl(cdn.Url());
    Restart();
  }
  ~ServicesTest() override {
    engine.reset();
    EXPECT_EQ(TakeErrors(), "");
  }

  // Quits, which finishes every write, and starts again on the same folders.
  void Restart() {
    engine.reset();
    engine.emplace(EngineOptions{.extra_asset_roots = {assets.Path()}});
    Http::SetLockstep(true);
  }
  template <class T>
  static Handle<T> Load(const std::string& nodes) {
    return Scenes::LoadText("<Scene>" + nodes + "</Scene>")->Find<T>(Search::WithInactive);
  }
  // Steps by the wall clock, since workers do not follow the stepped one.
  void Await(const std::function<bool()>& condition) {
    const double deadline = Clock::MonotonicSeconds() + 30;
    while (!condition() && Clock::MonotonicSeconds() < deadline) engine->Step();
    ASSERT_TRUE(condition());
  }
  static std::string CachePath(const std::string& name) { return AppFolders::Cache() + "/" + name; }
  std::string TakeErrors() { return Text::Join(std::exchange(log.entries, {}).Select(&LogEntry::message), "\n"); }

  AppFolders::Temporary install;
  File::TemporaryFolder assets;
  FakeWebServer cdn;
  Log::Capture log;
  std::optional<Engine> engine;
};
