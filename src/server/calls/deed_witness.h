#pragma once

#include "base/base.h"

class CloudCall;

// What a player's call leaves beside its answer: a line of their action log for the functions that the log lists,
// without any secret that was sent, and a news-feed post when it raised their level.
class DeedWitness {
 public:
  explicit DeedWitness(CloudCall& call);   // before the function runs
  void Record(std::string_view function);  // after it ran, before its answer is finished
  // Once the answer is finished and the players saved: the line of the player's action log, for a call that changed
  // something. A call that found nothing to do did nothing for the log to show.
  void Log();

  static bool IsLogged(std::string_view function);
  // The parameters as the log keeps them: no passwords, tokens, login codes or ids of logins, and no battle records.
  static Dict LoggedParameters(const Dict& sent);

 private:
  CloudCall& call_;
  int64_t rowsBefore_ = 0;
  std::optional<std::pair<std::string, Dict>> line_;  // the player and the record of the action log
  int level_ = 0;
  std::optional<List<int>> cardIds_;  // only for a player that the store does not keep
};

// Keeps a battle end that the replay refused, through the refusal: what the game sent, in the player's own list of
// refused battles, and a line of their action log that says the result was not valid.
void KeepRefusedBattle(CloudCall& call, const std::string& headline, const std::string& detail,
                       const Ref<struct BattleSnapShot>& origin, const Value& userActions);

// A post of the caller's to their friends' feeds, or to everyone's.
void PostToFeed(CloudCall& call, const std::string& type, const std::string& param, bool global = false);
// A post of the caller's to their friends' feeds of a deed that is told once: `deed` names it among all deeds, so that
// a call heard again tells nothing twice.
void PostDeedToFeed(CloudCall& call, const std::string& deed, const std::string& type, const std::string& param);
// What the post of a won battle holds for anyone to watch it again: the seed that the server dealt, and the player's
// inputs that the server's replay passed.
Dict ReplayOf(CloudCall& call, const struct FinishedBattle& battle);
