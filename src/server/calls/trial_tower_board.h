#pragma once

#include "server/calls/season_board.h"

struct MasterTrialTower;
struct TrialTowerInfo;
struct TrialTowerRankRecord;
struct UserInfo;

// The season whose window holds `now`, or none.
Ref<MasterTrialTower> RunningTrialTower(DateTime now);
// The player's grades in `season`: a new season starts them again at the first grade, with none of its rewards paid.
TrialTowerInfo& TrialTowerProgressIn(UserInfo& user, const MasterTrialTower& season);
// Gives a player whose grades are of another season (or who has none) the running season's, so that the game offers
// only the grades that the season's start accepts. Nothing without a running season.
void JoinTrialTower(CloudCall& call);

// The ranking of one trial-tower season: every player's and bot's best climb, in the form the game shows a record in,
// with the battle that set it.
class TrialTowerBoard : public SeasonBoard {
 public:
  static constexpr int kFloorPoints = 100;  // a floor is worth its number times this
  static constexpr int kTurnPenalty = 10;   // what each turn takes off

  TrialTowerBoard(CloudCall& call, int season);

  static std::string BoardName(int season);
  // A record by the id that the lists give it.
  static std::optional<RankEntry> FindRecord(CloudCall& call, const std::string& recordId);

  // The player's record of this season as it stands, or a new one of their profile that scores nothing yet.
  Ref<TrialTowerRankRecord> RecordOf(const UserInfo& user) const;
  // Writes the record with the player's profile and the battle that set it.
  void Keep(const UserInfo& user, const Ref<TrialTowerRankRecord>& record, const Dict& seed);
  void MarkTaken(const std::string& playerId);
};
