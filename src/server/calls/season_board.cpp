/*
 * Builds the board name "<mode>:<season>" and record ids, and reads and writes records through
 * Ranking. The battle under "BattleSeed" stays in the stored record and Shown strips it, while
 * "Rank" is worked out on reading and is not stored.
 */
#include "server/calls/season_board.h"

#include "data/master/master_trial_tower.h"
#include "server/calls/cloud_call.h"

SeasonBoard::SeasonBoard(CloudCall& call, const char* mode, int season)
    : season(season), ranking(call, BoardName(mode, season)), call_(call) {}

std::string SeasonBoard::BoardName(const char* mode, int season) { return Format("{0}:{1}", mode, season); }

std::string SeasonBoard::RecordId(int season, const std::string& playerId) {
  return Format("{0}:{1}", season, playerId);
}

Dict SeasonBoard::Shown(const RankEntry& entry) {
  Dict shown = entry.record;
  shown.Remove("BattleSeed");
  shown.Set("Rank", entry.rank);
  return shown;
}

// For "12:abc" the colon is at 2, so the season is 12 and the player "abc". At most six
// characters, all digits, means stoi can neither throw nor overflow. An id of another shape, or of
// a season that does not exist, gives nothing before a ranking is opened.
std::optional<RankEntry> SeasonBoard::FindRecord(CloudCall& call, const char* mode, const std::string& recordId,
                                                 const std::function<bool(int)>& seasonExists) {
  constexpr size_t kLongestSeason = 6;  // digits
  const size_t colon = recordId.find(':');
  if (colon == std::string::npos || colon == 0 || colon > kLongestSeason) return std::nullopt;
  const std::string seasonText = recordId.substr(0, colon);
  if (!std::ranges::all_of(seasonText, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  const int season = std::stoi(seasonText);
  if (!seasonExists(season)) return std::nullopt;
  return Ranking(call, BoardName(mode, season)).Find(recordId.substr(colon + 1));
}

int SeasonBoard::Put(const std::string& playerId, Dict kept, double score, DateTime recorded,
                     const std::optional<Dict>& seed) {
  // Read before the write below, which replaces the record and the old battle with it.
  const std::optional<RankEntry> old = ranking.Find(playerId);
  kept.Remove("Rank");
  kept.Remove("BattleSeed");
  if (seed) {
    kept.Set("BattleSeed", *seed);
  } else if (old && old->record.Contains("BattleSeed")) {
    kept.Set("BattleSeed", old->record.GetOr("BattleSeed"));
  }
  RankKeys keys;
  keys.keys[0] = score;
  keys.recorded = recorded;
  ranking.Put(playerId, keys, kept);
  return ranking.RankOf(playerId);
}

List<Value> SeasonBoard::Leaders() const {
  return ranking.Top(TrialTowerTopCount()).Select([](const RankEntry& entry) { return Value(Shown(entry)); });
}
