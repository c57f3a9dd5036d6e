/*
 * Keeps all boards in one table, one row per board and player, and works ranks out when they are
 * read. Put turns the keys, the time and the player into one text, the sort key; Find counts the
 * smaller sort keys of the board, and Range sorts by them. Both thus follow the same order, and no
 * two players of a board share a rank.
 */
#include "server/calls/rankings.h"

#include <bit>

#include "core/backend_protocol.h"
#include "server/calls/cloud_call.h"
#include "server/store/database.h"

namespace {

// A text whose plain order is the ranking's: each key turned about so that higher comes first, then the time of the
// record and the player. A double's bits, with the sign flipped (or all bits, for a negative one), order as the number.
void AppendHex(std::string& text, uint64_t bits) {
  // Writes a fixed 16 digits, highest first. Digits sort before capital letters, so comparing the
  // texts gives the same order as comparing the numbers.
  for (int shift = 60; shift >= 0; shift -= 4) text += "0123456789ABCDEF"[(bits >> shift) & 0xF];
}

std::string SortKey(const RankKeys& keys, const std::string& playerId) {
  std::string text;
  for (const double key : keys.keys) {
    // Negating a plain zero would give negative zero, whose bits sort differently from those of
    // zero.
    const double turned = key == 0 ? 0.0 : -key;  // one zero, whatever its sign
    auto bits = std::bit_cast<uint64_t>(turned);
    // For 200 and 100 the turned values -200 and -100 begin with the hex digits C069 and C059;
    // with all bits flipped they become 3F96 and 3FA6, so 200 sorts first.
    bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
    AppendHex(text, bits);
  }
  // Between equal keys the earlier time sorts first, and the player's ID settles what is still
  // equal.
  AppendHex(text, static_cast<uint64_t>(keys.recorded.ticks));
  return text + playerId;
}

RankEntry EntryOf(const Dict& row, int rank) {
  RankEntry entry;
  entry.playerId = row["player_id"].AsText();
  const char* columns[] = {"k1", "k2", "k3", "k4"};
  // The keys are read back as numbers so that an entry can be put again unchanged.
  for (int i = 0; i < 4; ++i) entry.keys.keys[i] = row[columns[i]].To<double>();
  entry.keys.recorded = DateTime::FromTicks(row["recorded_at"].To<int64_t>());
  entry.record = BackendProtocol::Read(row["record"].AsText()).AsMap();
  entry.rank = rank;
  return entry;
}

}  // namespace

Ranking::Ranking(Database& database, std::string board) : board(std::move(board)), database_(database) {}

Ranking::Ranking(CloudCall& call, std::string board) : Ranking(call.database(), std::move(board)) {}

void Ranking::Put(const std::string& playerId, const RankKeys& keys, const Dict& record) {
  // Overwrites a player's row even with a worse result. The sort key must be written together with
  // the keys and the time, as the order is read from it alone.
  database_.Run(
      "INSERT INTO rank_entries (board, player_id, k1, k2, k3, k4, recorded_at, sort_key, record) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (board, player_id) DO UPDATE SET k1 = excluded.k1, k2 = excluded.k2, k3 = excluded.k3, "
      "k4 = excluded.k4, recorded_at = excluded.recorded_at, sort_key = excluded.sort_key, record = excluded.record",
      board, playerId, keys.keys[0], keys.keys[1], keys.keys[2], keys.keys[3], keys.recorded.ticks,
      SortKey(keys, playerId), BackendProtocol::Write(record));
}

void Ranking::Remove(const std::string& playerId) {
  database_.Run("DELETE FROM rank_entries WHERE board = ? AND player_id = ?", board, playerId);
}

std::optional<RankEntry> Ranking::Find(const std::string& playerId) const {
  const auto row = database_.QueryOne("SELECT * FROM rank_entries WHERE board = ? AND player_id = ?", board, playerId);
  if (!row) return std::nullopt;
  RankEntry entry = EntryOf(*row, 0);
  // With two smaller sort keys on the board, the rank is 3.
  const auto ahead = database_.QueryOne("SELECT COUNT(*) AS ahead FROM rank_entries WHERE board = ? AND sort_key < ?",
                                        board, (*row)["sort_key"].AsText());
  entry.rank = 1 + (*ahead)["ahead"].To<int>();
  return entry;
}

int Ranking::RankOf(const std::string& playerId) const {
  const auto entry = Find(playerId);
  return entry ? entry->rank : 0;
}

int Ranking::Count() const {
  // COUNT yields a row also for an empty board, so the result can be read without a check and is
  // 0.
  return (*database_.QueryOne("SELECT COUNT(*) AS n FROM rank_entries WHERE board = ?", board))["n"].To<int>();
}

List<RankEntry> Ranking::Range(int first, int count) const {
  first = std::max(first, 1);
  if (count <= 0) return {};
  const List<Dict> rows = database_.Query(
      "SELECT * FROM rank_entries WHERE board = ? ORDER BY sort_key LIMIT ? OFFSET ?", board, count, first - 1);
  List<RankEntry> entries;
  // With first 6 and count 3, five rows are skipped and the entries get ranks 6, 7 and 8. Past the
  // board's end the list is shorter or empty.
  for (int i = 0; i < rows.Count(); ++i) entries.Add(EntryOf(rows[i], first + i));
  return entries;
}
