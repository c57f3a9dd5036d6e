#include <CLI/CLI.hpp>
#include <iostream>

#include "dev/campaign_trial.h"
#include "dev/commands.h"
#include "dev/soak/soak.h"
#include "server/calls/battle_road.h"

int main(int argc, char** argv) {
  CLI::App command_line("Developer tools for Vorendal.", "vorendal-dev");
  command_line.require_subcommand(1);
  int exit_code = 0;

  LaunchOptions options;
  std::string size, script;
  CLI::App* drive = command_line.add_subcommand("drive", "Play a script against the real game, with no display");
  drive->add_option("--data-dir", options.dataDir, "Keep saves and caches here (a fresh folder)")->type_name("DIR");
  drive->add_option("--size", size, "Screen size (540x960)")->type_name("WxH");
  drive->add_option("--server", options.serverUrl, "Play on this server instead of a local one")->type_name("URL");
  drive->add_option("--scene", options.startScene, "Start with this scene instead of the game's own")
      ->type_name("NAME");
  drive->add_option("--assets", options.engine.extra_asset_roots, "Look for assets here first")
      ->type_name("DIR")
      ->allow_extra_args(false);
  drive->add_option("SCRIPT", script, "One command a line (see docs/scenes.md); - reads standard input")->required();
  drive->callback([&] {
    if (!size.empty()) options.SetSize(size);
    exit_code = Drive(options, script);
  });

  command_line.add_subcommand("check-content", "Check every scene, template and table")->callback([&] {
    exit_code = CheckContent();
  });

  int players = 40;
  bool each_dungeon = false;
  CLI::App* balance = command_line.add_subcommand(
      "balance", "Let bots play the campaign and its lessons and story books and print how they fare");
  balance->add_option("--players", players, "New players for each bot (40)")->check(CLI::PositiveNumber);
  balance->add_flag("--dungeons", each_dungeon, "A line for each dungeon as well as for each chapter");
  int tr_skill = -1;
  balance
      ->add_option("--tr-skill", tr_skill,
                   "Every player's first hero is transcended with this row of the transcendence skills")
      ->type_name("ID");
  std::vector<int> runes;
  balance->add_option("--runes", runes, "Every player's first deck wears runes of these masters, one a place")
      ->type_name("ID,ID,ID")
      ->delimiter(',');
  bool no_sets = false;
  balance->add_flag("--no-sets", no_sets, "A board's rune set gives nothing: only the runes themselves count");
  balance->callback([&] {
    TrialGifts gifts{.trSkillID = tr_skill, .runeSets = !no_sets};
    for (const int rune : runes) gifts.runes.Add(rune);
    exit_code = Balance(players, each_dungeon, gifts);
  });

  int battles = 1000;
  uint64_t seed = 1;
  CLI::App* soak = command_line.add_subcommand("soak", "Play made-up battles of every mode and check their replays");
  soak->add_option("--battles", battles, "How many (1000)")->check(CLI::PositiveNumber);
  soak->add_option("--seed", seed, "The seed of the first; each further battle takes the next (1)");
  bool on_screen = false;
  soak->add_flag("--screen", on_screen, "Play them through the battle screen, with hovers and tooltips in between");
  soak->callback([&] {
    Soak::Run::serverCheck = ReplayChecked;
    Soak::Run::forgedVerbs = VerbsNoPlayerHas();
    exit_code = on_screen ? ScreenSoak(battles, seed) : Soak::RunCommand(battles, seed);
  });

  uint64_t monkeySeed = 1;
  int events = 10000;
  std::string monkeyData;
  CLI::App* monkey = command_line.add_subcommand(
      "monkey", "Tap, drag, hold, type and go back at random in the real game, against the real local server");
  monkey->add_option("--seed", monkeySeed, "The same seed makes the same choices (1)");
  monkey->add_option("--events", events, "How many (10000)")->check(CLI::PositiveNumber);
  monkey->add_option("--data-dir", monkeyData, "The game's folder, with the server's in its \"server\" (a fresh one)")
      ->type_name("DIR");
  bool grown = false;
  monkey->add_flag("--grown", grown,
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
  monkey->callback([&] { exit_code = RunMonkey(monkeySeed, events, monkeyData, grown); });

  double residentSeconds = 3600, sampleEvery = 60;
  uint64_t residentSeed = 1;
  CLI::App* resident = command_line.add_subcommand(
      "resident", "Play at random for a while as the monkey does and sample the resident memory each minute");
  resident->add_option("--seconds", residentSeconds, "Of the wall clock (3600)")->check(CLI::PositiveNumber);
  resident->add_option("--sample-every", sampleEvery, "Seconds between samples (60)")->check(CLI::PositiveNumber);
  resident->add_option("--seed", residentSeed, "Of the first part; each further part takes the next (1)");
  resident->footer(
      "A grown player plays on one folder throughout, in parts of 1000 events. A line for each sample, then the\n"
      "verdict: it fails when the samples after the warm-up (the first quarter, or five minutes if longer) climb by\n"
      "more than 32 MB or a tenth; a shorter play is not judged. The last line is\n"
      "  resident start N MB peak N MB end N MB growth N MB leak yes|no|unjudged parts N faulty N");
  resident->callback([&] { exit_code = PlayForResidentMemory(residentSeconds, sampleEvery, residentSeed); });

  int kills = 200;
  uint64_t killSeed = 1;
  CLI::App* killTest = command_line.add_subcommand(
      "kill-test", "Kill the server or the game at random points of purchases, summons, claims and battles");
  killTest->add_option("--kills", kills, "How many (200)")->check(CLI::PositiveNumber);
  killTest->add_option("--seed", killSeed, "The same seed makes the same choices (1)");
  killTest->footer(
      "After each kill the store must pass its integrity check, every answered call must be in it, and the game's\n"
      "retry of a call whose answer was lost must pay nothing twice. The last line counts the kills and the failures.");
  killTest->callback([&] { exit_code = RunKillTest(kills, killSeed); });

  std::string pattern, picture;
  int cell = 96;
  CLI::App* sprites = command_line.add_subcommand("sprites", "Draw a contact sheet of the built-in art");
  sprites->add_option("--cell", cell, "Pixels for each sprite (96)")->check(CLI::Range(16, 1024));
  sprites->add_option("FILE", picture, "The PNG file to write")->required();
  sprites->add_option("PATTERN", pattern, "Only the sprites whose paths match this regular expression");
  sprites->callback([&] { exit_code = ContactSheet(pattern, cell, picture); });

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
