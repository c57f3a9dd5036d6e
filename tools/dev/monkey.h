#pragma once

#include <functional>
#include <unordered_set>

#include "base/base.h"

// What the random player looks out for besides exceptions and blocked screens.
namespace MonkeyWatch {

// A text on screen that is a key of the table of texts, or is spelt like one (CAPITALS_AND_UNDERSCORES), rather
// than the text that the key stands for. A text that one of the keys stands for (`texts`) is no key, though a key
// may be spelt as it is: a button's "Enchant" beside the action log's key "Enchant".
bool IsRawTextKey(std::string_view shown, const std::unordered_set<std::string>& texts);
// Every text of the tables of texts below the folder, in every language, as a label shows it.
std::unordered_set<std::string> TextsOfTables(const std::string& folder);

// The exceptions in what another program of the game printed to its standard error: each log line begins with the
// time and the level, an exception's level is "critical", and its stack follows on lines of their own.
List<LogEntry> ExceptionsInLog(std::string_view text);

// What the scenes hold while the hub is shown.
struct LiveCount {
  int64_t nodes = 0;
  int64_t components = 0;
  int64_t objects = 0;  // every shared record in the process

  bool operator==(const LiveCount&) const = default;
};

LiveCount CountLive();

// The hub's visits in one run of the game, oldest first. A visit with more nodes or components than every one before
// it is a rise. The first openings of some screens leave a piece or two in the hub for good, so up to `lastingPieces`
// rises are allowed; with more, the rises are the growth, a line each.
List<std::string> GrowthAcrossVisits(const List<LiveCount>& visits, int lastingPieces);

// The lessons that a growth marked as played for `grownPlayer` and that the game no longer counts as played
// (`played`). A game that came up with another player forgets none: start-up clears the last player's local data by
// its own rule, and a new player has played no lessons.
List<std::string> ForgottenLessons(std::string_view grownPlayer, std::string_view playerNow,
                                   const List<std::string>& marked,
                                   const std::function<bool(const std::string&)>& played);

}  // namespace MonkeyWatch
