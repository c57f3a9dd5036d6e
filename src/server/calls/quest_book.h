#pragma once

#include "server/calls/cloud_call.h"

// The quests, the season pass, the attendance events and the day-progress events that the server keeps for a player.
// It hands them out by the master data, starts the dailies afresh when its day turns (the weeklies on Monday), and
// counts the quests that it checks itself from what the calls it answers did. A game's report can only add to the
// quests that the game counts itself.

// Hands out what is due and resets what has run out, by the call's clock.
void KeepQuests(CloudCall& call);

// After a function of the player has run: counts its deeds (CloudCall::deeds and what the change of the player's state
// shows) into the quests that the server checks, once, and keeps the quests up to date. `before` is the player as the
// call found them; none for a call that had no player.
class QuestWitness {
 public:
  explicit QuestWitness(CloudCall& call);  // notes what the deeds will be measured against
  void Count(std::string_view function);

 private:
  struct Measure {
    int cards = 0;
    int64_t levels = 0;
    int64_t grades = 0;
    int64_t heroPieces = 0;
    int64_t gold = 0;
    int64_t cash = 0;
    int items = 0;
    bool operator==(const Measure&) const = default;
  };
  // As the call found the player, or as they stand now.
  static Measure MeasureOf(CloudCall& call, bool asFound);
  // The levels and grades the cards held as the call began have gained, each card by itself.
  std::pair<int64_t, int64_t> RisesOfHeldCards() const;

  CloudCall& call_;
  std::optional<Measure> before_;
  // Of a player that the call holds outside the store: each card's level and grades as the call began, by its id.
  std::optional<Map<int, std::pair<int64_t, int64_t>>> heldCards_;
};

// Adds `amount` to every running quest of the player that the server checks, of that kind and condition, up to its
// goal: the diary's quests, the season pass's quests and the day-progress events' progress.
void CountServerQuests(CloudCall& call, const CountedDeed& deed);

// Applies a game's report of the counts it made itself: only to running quests that the game counts (not checked on
// the server), each capped at its goal, and never lower than the server's count.
void TakeReportedQuestCounts(UserInfo& user, const List<Ref<LocalData>>& reported, DateTime now);
void TakeReportedSeasonPassCounts(UserInfo& user, const List<Ref<LocalData>>& reported, DateTime now);
void TakeReportedAchievements(UserInfo& user, const List<Ref<LocalData>>& reported);

// Points for the season pass: raise its step by every PointPerStep, up to the cap of a season that has one. Points of a
// daily or weekly quest count against the week's limit.
void AddSeasonPassPoints(UserInfo& user, int points, bool weekly);

// An achievement's progress as the server judges it: some kinds read the player's state, the rest the stored count.
bool IsStateAchievement(const struct MasterAchievement& achievement);
int64_t AchievementProgressOf(const UserInfo& user, const struct MasterAchievement& achievement);
int64_t AchievementGoalOf(const struct MasterAchievement& achievement);
