#pragma once

#include "server/calls/season_board.h"

struct TrialTowerRankRecord;
struct UserInfo;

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
