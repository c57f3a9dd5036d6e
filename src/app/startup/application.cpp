/*
 * Builds the running game from its launch options and takes it down again: texts first, then the
 * engine, the front end on top of it, and last the start scene. A window size given as text is
 * checked before it reaches the options. The running Application is published through a file-level
 * pointer from just before the start scene loads until its destructor ends.
 */
#include "app/startup/application.h"

#include "platform/audio/audio_output.h"
#include "platform/device/app_folders.h"
#include "platform/device/desktop.h"
#include "platform/device/freed_memory.h"
#include "platform/net/http_client.h"
#include "platform/scene/scene.h"

namespace {

constexpr int kSmallestSide = 64;
constexpr int kLargestSide = 8192;

Application* current = nullptr;

}  // namespace

void LaunchOptions::SetSize(std::string_view text) {
  // A part that is no number becomes 0, which the lower bound then refuses: "540xabc" gives 540
  // and 0 and throws, as does "540", which has one side only.
  const List<int> sides =
      Text::Split(text, 'x').Select([](const std::string& side) { return Text::TryParseInt(side).value_or(0); });
  if (sides.Count() != 2 || sides.Any([](int side) { return side < kSmallestSide || side > kLargestSide; })) {
    throw FormatError(
        Format("'{0}' is not a size like 540x960, with sides from {1} to {2}", text, kSmallestSide, kLargestSide));
  }
  width = sides[0];
  height = sides[1];
}

void LoadBuiltInTexts() {
  Localization::Clear();
  Localization::LoadFolder(Paths::SourceDir() + "/content/text");
}

Application::Application(LaunchOptions options) : options_(std::move(options)) {
  FreedMemory::KeepForTheStart();
  if (!options_.dataDir.empty()) AppFolders::SetRoot(options_.dataDir);
  LoadBuiltInTexts();
  engine_ = std::make_unique<Engine>(options_.engine);
  front_end_ = OpenFrontEnd(*engine_, {"Vorendal", options_.width, options_.height, options_.headless});
  if (options_.headless) {
    // A scripted run is silent, opens no browser, and steps faster than any server answers.
    Links::SetOpener([](const std::string& url) { Log::Info("Link: {0}", url); });
    Http::SetLockstep(true);
  } else {
    AudioOutput::Get().Open();
  }
  // Set before the load, since components of the start scene call Current as they are created.
  current = this;
  Scenes::Load(options_.startScene, LoadSceneMode::Single);  // an unknown one is logged as an error
}

Application::~Application() {
  // The front end was opened on the engine, so it has to go first.
  front_end_.reset();
  engine_.reset();  // components may still ask for the options as they go
  Links::SetOpener({});
  current = nullptr;
}

Application& Application::Current() {
  if (!current) throw Error("The game is not running");
  return *current;
}
