#pragma once

#include "app/startup/application.h"

// The commands of vorendal-dev. Each prints its findings and gives the exit code.

// Plays a script ("-" for standard input) against the real game, with no display.
int Drive(LaunchOptions options, const std::string& script_path);

// Checks the scenes, templates and data that ship with the game.
int CheckContent();

// Lets each bot take that many new players through the campaign, and prints how they fared.
int Balance(int playerCount, bool eachDungeon);

// Draws the built-in sprites whose paths match `pattern` on one labelled PNG, each within `cell` pixels.
int ContactSheet(const std::string& pattern, int cell, const std::string& png_path);
