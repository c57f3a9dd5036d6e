#include <CLI/CLI.hpp>
#include <iostream>

#include "dev/campaign_trial.h"
#include "dev/commands.h"
#include "dev/soak/soak.h"
#include "server/calls/battle_road.h"

namespace {

// Each subcommand adds its options and its callback. What the options fill lives as long as the callback that reads
// it, which the command line keeps until it has parsed; `exitCode` is what the chosen command gave.

void AddDrive(CLI::App& commandLine, int& exitCode) {
  struct Options {
    LaunchOptions launch;
    std::string size, script;
  };
  auto options = std::make_shared<Options>();
  CLI::App* drive = commandLine.add_subcommand("drive", "Play a script against the real game, with no display");
  drive->add_option("--data-dir", options->launch.dataDir, "Keep saves and caches here (a fresh folder)")
      ->type_name("DIR");
  drive->add_option("--size", options->size, "Screen size (540x960)")->type_name("WxH");
  drive->add_option("--server", options->launch.serverUrl, "Play on this server instead of a local one")
      ->type_name("URL");
  drive->add_option("--scene", options->launch.startScene, "Start with this scene instead of the game's own")
      ->type_name("NAME");
  drive->add_option("--assets", options->launch.engine.extra_asset_roots, "Look for assets here first")
      ->type_name("DIR")
      ->allow_extra_args(false);
  drive->add_option("SCRIPT", options->script, "One command a line (see docs/scenes.md); - reads standard input")
      ->required();
  drive->callback([options, &exitCode] {
    if (!options->size.empty()) options->launch.SetSize(options->size);
    exitCode = Drive(options->launch, options->script);
  });
}

void AddCheckContent(CLI::App& commandLine, int& exitCode) {
  commandLine.add_subcommand("check-content", "Check every scene, template and table")->callback([&exitCode] {
    exitCode = CheckContent();
  });
}

void AddBalance(CLI::App& commandLine, int& exitCode) {
  struct Options {
    int players = 40;
    bool eachDungeon = false;
    int trSkill = -1;
    std::vector<int> runes;
    bool noSets = false;
  };
  auto options = std::make_shared<Options>();
  CLI::App* balance = commandLine.add_subcommand(
      "balance", "Let bots play the campaign and its lessons and story books and print how they fare");
  balance->add_option("--players", options->players, "New players for each bot (40)")->check(CLI::PositiveNumber);
  balance->add_flag("--dungeons", options->eachDungeon, "A line for each dungeon as well as for each chapter");
  balance
      ->add_option("--tr-skill", options->trSkill,
                   "Every player's first hero is transcended with this row of the transcendence skills")
      ->type_name("ID");
  balance->add_option("--runes", options->runes, "Every player's first deck wears runes of these masters, one a place")
      ->type_name("ID,ID,ID")
      ->delimiter(',');
  balance->add_flag("--no-sets", options->noSets, "A board's rune set gives nothing: only the runes themselves count");
  balance->callback([options, &exitCode] {
    TrialGifts gifts{.trSkillID = options->trSkill, .runeSets = !options->noSets};
    for (const int rune : options->runes) gifts.runes.Add(rune);
    exitCode = Balance(options->players, options->eachDungeon, gifts);
  });
}

void AddSoak(CLI::App& commandLine, int& exitCode) {
  struct Options {
    int battles = 1000;
    uint64_t seed = 1;
    bool onScreen = false;
  };
  auto options = std::make_shared<Options>();
  CLI::App* soak = commandLine.add_subcommand("soak", "Play made-up battles of every mode and check their replays");
  soak->add_option("--battles", options->battles, "How many (1000)")->check(CLI::PositiveNumber);
  soak->add_option("--seed", options->seed, "The seed of the first; each further battle takes the next (1)");
  soak->add_flag("--screen", options->onScreen,
                 "Play them through the battle screen, with hovers and tooltips in between");
  soak->callback([options, &exitCode] {
    Soak::Run::serverCheck = ReplayChecked;
    Soak::Run::forgedVerbs = VerbsNoPlayerHas();
    exitCode = options->onScreen ? ScreenSoak(options->battles, options->seed)
                                 : Soak::RunCommand(options->battles, options->seed);
  });
}

void AddMonkey(CLI::App& commandLine, int& exitCode) {
  struct Options {
    uint64_t seed = 1;
    int events = 10000;
    std::string dataDir;
    bool grown = false;
  };
  auto options = std::make_shared<Options>();
  CLI::App* monkey = commandLine.add_subcommand(
      "monkey", "Tap, drag, hold, type and go back at random in the real game, against the real local server");
  monkey->add_option("--seed", options->seed, "The same seed makes the same choices (1)");
  monkey->add_option("--events", options->events, "How many (10000)")->check(CLI::PositiveNumber);
  monkey
      ->add_option("--data-dir", options->dataDir,
                   "The game's folder, with the server's in its \"server\" (a fresh one)")
      ->type_name("DIR");
  monkey->add_flag("--grown", options->grown,
                   "Once the new player reaches the hub, give them a veteran's level, purses, campaign and lessons");
  monkey->footer(
      "Most presses go to what is on screen and takes them; the rest anywhere. Now and then the answers to some calls\n"
      "are lost after the server has acted on them, and the game or the server is killed and started again on the\n"
      "same folders. It reports the exceptions that the game or the server logs; a wait box, the battle's loading\n"
      "cover, a screen with nothing to touch or a cover that takes every press that stays for 180 seconds of game\n"
      "time (stuck; the game is then started again); texts on screen that are text keys; the screens reached; what\n"
      "is not built yet; and the live nodes, components and objects each time the hub is shown. It fails on an\n"
      "exception or anything stuck. The last line is\n"
      "  events N exceptions N stuck N screens N");
  monkey->callback(
      [options, &exitCode] { exitCode = RunMonkey(options->seed, options->events, options->dataDir, options->grown); });
}

void AddResident(CLI::App& commandLine, int& exitCode) {
  struct Options {
    double seconds = 3600, sampleEvery = 60;
    uint64_t seed = 1;
    bool drawn = false;
  };
  auto options = std::make_shared<Options>();
  CLI::App* resident = commandLine.add_subcommand(
      "resident", "Play at random for a while as the monkey does and sample the resident memory each minute");
  resident->add_option("--seconds", options->seconds, "Of the wall clock (3600)")->check(CLI::PositiveNumber);
  resident->add_option("--sample-every", options->sampleEvery, "Seconds between samples (60)")
      ->check(CLI::PositiveNumber);
  resident->add_option("--seed", options->seed, "Of the first part; each further part takes the next (1)");
  resident->add_flag("--drawn", options->drawn,
                     "In a window on the off-screen video driver (or SDL_VIDEODRIVER's), every frame drawn");
  resident->footer(
      "A grown player plays on one folder throughout, in parts of 1000 events. A line for each sample, then the\n"
      "verdict: it fails when the samples after the warm-up (the first quarter, or five minutes if longer) climb by\n"
      "more than 32 MB or a tenth; a shorter play is not judged. The last line is\n"
      "  resident start N MB peak N MB end N MB growth N MB leak yes|no|unjudged parts N faulty N");
  resident->callback([options, &exitCode] {
    exitCode = PlayForResidentMemory(options->seconds, options->sampleEvery, options->seed, options->drawn);
  });
}

void AddKillTest(CLI::App& commandLine, int& exitCode) {
  struct Options {
    int kills = 200;
    uint64_t seed = 1;
    bool live = false;
  };
  auto options = std::make_shared<Options>();
  CLI::App* killTest = commandLine.add_subcommand(
      "kill-test", "Kill the server or the game at random points of purchases, summons, claims and battles");
  killTest->add_option("--kills", options->kills, "How many (200)")->check(CLI::PositiveNumber);
  killTest->add_option("--seed", options->seed, "The same seed makes the same choices (1)");
  killTest->footer(
      "After each kill the store must pass its integrity check, every answered call must be in it, and the game's\n"
      "retry of a call whose answer was lost must pay nothing twice. The last line counts the kills and the failures.");
  killTest->add_flag("--live", options->live, "Kill the server in live matches and as they end instead");
  killTest->callback([options, &exitCode] {
    exitCode =
        options->live ? RunLiveKillTest(options->kills, options->seed) : RunKillTest(options->kills, options->seed);
  });
}

void AddDoorAttacks(CLI::App& commandLine, int& exitCode) {
  auto joins = std::make_shared<int>(50'000);
  CLI::App* doors = commandLine.add_subcommand("door-attacks", "Attack the doors of a real local server again");
  doors->add_option("--refused-joins", *joins, "Room joins without a ticket (50000)")->check(CLI::PositiveNumber);
  auto only = std::make_shared<std::string>();
  doors->add_option("--only", *only,
                    "The attacks to run, by name: joins, files, lockout, logins, fresh-devices, master-data, loopers, "
                    "made-up-sessions, "
                    "moves, jammers, passes, chat, never-read, kills (all)");
  doors->footer("Each attack prints one line: what got through, and the server's memory, processor and answer times.");
  doors->callback([joins, only, &exitCode] { exitCode = RunDoorAttacks(*joins, *only); });
}

void AddSprites(CLI::App& commandLine, int& exitCode) {
  struct Options {
    std::string pattern, picture;
    int cell = 96;
  };
  auto options = std::make_shared<Options>();
  CLI::App* sprites = commandLine.add_subcommand("sprites", "Draw a contact sheet of the built-in art");
  sprites->add_option("--cell", options->cell, "Pixels for each sprite (96)")->check(CLI::Range(16, 1024));
  sprites->add_option("FILE", options->picture, "The PNG file to write")->required();
  sprites->add_option("PATTERN", options->pattern, "Only the sprites whose paths match this regular expression");
  sprites->callback(
      [options, &exitCode] { exitCode = ContactSheet(options->pattern, options->cell, options->picture); });
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App command_line("Developer tools for Vorendal.", "vorendal-dev");
  command_line.require_subcommand(1);
  int exit_code = 0;
  AddDrive(command_line, exit_code);
  AddCheckContent(command_line, exit_code);
  AddBalance(command_line, exit_code);
  AddSoak(command_line, exit_code);
  AddMonkey(command_line, exit_code);
  AddResident(command_line, exit_code);
  AddKillTest(command_line, exit_code);
  AddDoorAttacks(command_line, exit_code);
  AddSprites(command_line, exit_code);

  try {
    command_line.parse(argc, argv);
    return exit_code;
  } catch (const CLI::ParseError& error) {
    return command_line.exit(error);
  } catch (const std::exception& error) {
    std::cerr << "vorendal-dev: " << error.what() << "\n";
    return 1;
  }
}
