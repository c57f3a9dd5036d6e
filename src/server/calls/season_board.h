#pragma once

#include "server/calls/rankings.h"

class CloudCall;

// The ranking of one season of a mode whose players each hold one record a season, their best battle: the trial
// tower's and the abyss crack's. A record's id names its season and its owner, and the record keeps the battle that
// set it, which the lists leave out.
class SeasonBoard {
 public:
  // A record as the lists show it, without its battle.
  static Dict Shown(const RankEntry& entry);
  List<Value> Leaders() const;  // as many as the game shows

  const int season;
  Ranking ranking;

 protected:
  SeasonBoard(CloudCall& call, const char* mode, int season);

  static std::string BoardName(const char* mode, int season);
  static std::string RecordId(int season, const std::string& playerId);
  // A record by the id "<season>:<player>" that the lists give it, of a season that `seasonExists`.
  static std::optional<RankEntry> FindRecord(CloudCall& call, const char* mode, const std::string& recordId,
                                             const std::function<bool(int)>& seasonExists);
  // Writes the player's record in its kept form, ranked by its score and when it was set, with the battle `seed`,
  // else the battle that it had. Gives the record's rank.
  int Put(const std::string& playerId, Dict kept, double score, DateTime recorded, const std::optional<Dict>& seed);

  CloudCall& call_;
};
