/*
 * Turns the command line into LaunchOptions, runs the game until its engine stops, and turns an
 * escaped exception into a line on the error stream and exit status 1.
 */
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/startup/application.h"
#include "core/services/crash_notes.h"

int main(int argc, char** argv) {
  LaunchOptions options;
  std::string size;
  CLI::App command_line("Vorendal, a card-battle role-playing game.", "vorendal");
  command_line.set_version_flag("--version", "Vorendal " VORENDAL_VERSION);
  command_line.add_option("--data-dir", options.dataDir, "Keep saves and caches in this folder")->type_name("DIR");
  command_line.add_option("--server", options.serverUrl, "Play on this server instead of a local one")
      ->type_name("URL");
  command_line.add_option("--size", size, "Window size (540x960)")->type_name("WxH");
  CLI11_PARSE(command_line, argc, argv);

  try {
    if (!size.empty()) options.SetSize(size);
    // The Application is a temporary of this statement: it lives until Run returns, and its
    // destructor has finished before the 0 is returned.
    Application(options).GetEngine().Run();
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "vorendal: " << error.what() << "\n" << CrashNotes::Describe();
    return 1;
  }
}
