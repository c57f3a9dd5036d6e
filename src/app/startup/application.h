#pragma once

#include "platform/scene/front_end.h"

// What the command line decides.
struct LaunchOptions {
  std::string dataDir;    // empty: the user's data and cache folders
  std::string serverUrl;  // empty: a local server of the game's own
  // The server at `serverUrl` keeps its data in the game's folder (`dataDir`'s "server"), run apart so that it can be
  // stopped and started: the game's logins there are those of its own local server.
  bool ownServerRunApart = false;
  int width = 540;
  int height = 960;
  bool headless = false;
  std::string startScene = "PreLoader";
  EngineOptions engine;

  void SetSize(std::string_view text);  // "540x960"; throws FormatError
};

// The running game, the same for players, the driver and tests: an engine with its front end, the built-in texts and
// the start scene, which takes everything further.
class Application {
 public:
  // Throws, with a line fit for the player, when there is no display or no OpenGL.
  explicit Application(LaunchOptions options);
  ~Application();

  static Application& Current();

  const LaunchOptions& Options() const { return options_; }
  Engine& GetEngine() { return *engine_; }
  FrontEnd& GetFrontEnd() { return *front_end_; }

 private:
  LaunchOptions options_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<FrontEnd> front_end_;
};

// Replaces the table of texts by those in content/text.
void LoadBuiltInTexts();
