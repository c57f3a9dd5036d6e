/*
 * Puts a player's season record onto the ranking board of that record's own season and prepares
 * ranking entries for reading. Keep stamps the record with its owner, takes a fixed set of its
 * fields and hands them to Ranking together with the sort keys. Shown goes the other way and joins
 * an entry's stored fields with its rank.
 */
#include "server/calls/pvp_boards.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/ranked_profile.h"

namespace {

// Looked up by text in the record's dictionary, so each name must match the field's name there. A
// board entry carries these fields and no others.
constexpr const char* kProfileFields[] = {"Season",
                                          "Win",
                                          "Lose",
                                          "WinRatio",
                                          "PvPPoint",
                                          "HighestPvPPoint",
                                          "InhibitorDestroyCount",
                                          "Nickname",
                                          "Owner",
                                          "Level",
                                          "RepresentCardID",
                                          "RepresentCardSkinID",
                                          "RepresentCardLevel",
                                          "RepresentCardGrade",
                                          "UserTitleID",
                                          "RepresentCardIsTr",
                                          "GuildUID",
                                          "LastPvPEndDate"};

}  // namespace

std::string PvPBoard::BoardName(int season) { return Format("PvP:{0}", season); }

void PvPBoard::Keep(CloudCall& call, const UserInfo& user) { Keep(call, user, user.LastPvPSeasonRecord); }

void PvPBoard::Keep(CloudCall& call, const UserInfo& user, const Ref<PvPRankRecord>& kept) {
  if (!kept) return;
  PvPRankRecord& record = *kept;
  // A season below 0 names no board, so such a record is left untouched.
  if (record.Season < 0) return;
  record.Owner = user.objectId;
  StampOwnerLook(user, record);
  Dict shown;
  // Taken after the owner and look are stamped; any earlier, the board would show the old ones.
  const Dict all = Util::ObjectToDic(kept);
  for (const char* field : kProfileFields) shown.Set(field, all.GetOr(field));
  RankKeys keys;
  keys.keys[0] = record.PvPPoint;
  keys.keys[1] = record.WinRatio;
  keys.keys[2] = record.Win;
  keys.keys[3] = record.InhibitorDestroyCount;
  keys.recorded = record.LastPvPEndDate;
  Ranking(call, BoardName(record.Season)).Put(user.objectId, keys, shown);
}

Dict PvPBoard::Shown(const RankEntry& entry) {
  Dict shown = entry.record;
  // The rank is not among the stored fields but comes from the entry at reading.
  shown.Set("Rank", entry.rank);
  return shown;
}
