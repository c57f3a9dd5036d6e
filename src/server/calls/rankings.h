#pragma once

#include "base/base.h"

class CloudCall;
class Database;

// Where a record stands in its ranking. Up to four keys, each higher first, then the earlier recording: a rank event
// ranks by score alone, a PvP season by points, win ratio, wins and inhibitors. Equal in all of those, the record that
// came first stays ahead, and the player id settles what is left, so that every rank is held by one record.
struct RankKeys {
  double keys[4] = {0, 0, 0, 0};
  DateTime recorded;
};

struct RankEntry {
  std::string playerId;
  RankKeys keys;
  Dict record;  // what the board shows of it, and what the mode keeps with it, such as a replay
  int rank = 0;
};

// One ranking on the server: a rank event, a PvP season, a trial-tower season. It holds every player and bot of this
// server that has a record there; a record is ranked the moment it is written.
class Ranking {
 public:
  Ranking(Database& database, std::string board);
  Ranking(CloudCall& call, std::string board);

  // Replaces the player's record.
  void Put(const std::string& playerId, const RankKeys& keys, const Dict& record);
  void Remove(const std::string& playerId);
  std::optional<RankEntry> Find(const std::string& playerId) const;  // with its rank
  // 0 for a player without a record.
  int RankOf(const std::string& playerId) const;
  int Count() const;
  // The records of ranks first to first + count - 1 that exist, best first.
  List<RankEntry> Range(int first, int count) const;
  List<RankEntry> Top(int count) const { return Range(1, count); }

  const std::string board;

 private:
  Database& database_;
};
