#pragma once

#include "app/startup/application.h"

struct TrialGifts;

// The commands of vorendal-dev. Each prints its findings and gives the exit code.

// Plays a script ("-" for standard input) against the real game, with no display.
int Drive(LaunchOptions options, const std::string& script_path);

// Checks the scenes, templates and data that ship with the game.
int CheckContent();

// Lets each bot take that many new players through the campaign, and prints how they fared, each player given the
// gifts: a transcended first hero, runes on the first deck.
int Balance(int playerCount, bool eachDungeon, const TrialGifts& gifts);

// Draws the built-in sprites whose paths match `pattern` on one labelled PNG, each within `cell` pixels.
int ContactSheet(const std::string& pattern, int cell, const std::string& png_path);

// Plays the soak's battles of every mode through the real battle screen on a stepped clock, with the local server
// behind it and hovers and tooltips in between, and checks the board after every message tree and the battle against
// its replay. A live match is played on its first player's screen.
int ScreenSoak(int battles, uint64_t firstSeed);

// Plays the real game at random against the real local server on a stepped clock, with lost answers and restarts of
// either program, and reports exceptions, blocked screens, raw text keys, the screens reached and the hub's live
// objects. Without a data folder it plays a new player in a scratch one. A grown player is given a veteran's state
// once the hub is first reached. Drawn, it plays in a window and draws every frame as a player's screen does.
int RunMonkey(uint64_t seed, int events, const std::string& dataDir, bool grown, bool drawn = false);

// Plays a stretch of purchases, summons, the day's gift and outpost battles against the real local server, killing the
// server or the game at a random point of a call that many times. After each restart the store must pass its integrity
// check, an answered call must be there, and the game's retry of a lost answer must pay nothing twice.
int RunKillTest(int kills, uint64_t seed);
// Kills the server that many times at random moments of live matches and their ends. After each restart the match made
// again must hold every move that a game was shown, and each match must count once for its winner.
int RunLiveKillTest(int kills, uint64_t seed);

// Runs the attacks on the doors of a real local server again and prints what each cost it: that many joins of the
// rooms that it turns away, callers that take all its files on either port, and a flood of logins beside a player's
// own.
int RunDoorAttacks(int refusedJoins, const std::string& only = {});  // `only`: names, split by commas

// Plays the real game at random as RunMonkey does, a grown player against the real local server, in parts of a
// thousand events until that many seconds of the wall clock have passed, and samples the resident memory of this
// process at each interval. The last line gives the first, the highest and the last sample and whether the growth
// looks like a leak; it fails on a leak or on a fault that the random player found. Drawn, the game plays in a window
// on the off-screen video driver (unless SDL_VIDEODRIVER names another) and every frame is drawn, so that what the
// graphics driver keeps for the screens shown is counted too.
int PlayForResidentMemory(double seconds, double sampleEvery, uint64_t seed, bool drawn = false);
