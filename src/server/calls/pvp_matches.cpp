#include "server/calls/pvp_matches.h"

#include "core/json_binding.h"
#include "data/master/const_value.h"
#include "data/master/master_pvp.h"
#include "data/master/pvp_seasons.h"
#include "data/player/pvp_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "server/calls/battle_road.h"
#include "server/calls/cloud_call.h"
#include "server/calls/pvp_boards.h"

namespace PvPMatches {

int SeasonAt(DateTime when) { return PvPSeasonInfo::At(when)->Season; }

Ref<PvPRankRecord> CurrentRecord(CloudCall& call) {
  const int season = SeasonAt(call.now);
  const Value kept = call.notes().GetOr("PvPRecord");
  Ref<PvPRankRecord> record = kept.IsText() ? Util::DeserializeJson<PvPRankRecord>(kept.AsText()) : nullptr;
  if (record && record->Season == season) return record;
  if (record) call.user()->LastPvPSeasonRecord = record;
  record = New<PvPRankRecord>();
  record->Season = season;
  record->Owner = call.user()->objectId;
  return record;
}

Dict MakeSeed(CloudCall& call, int deckIndex) {
  const auto& waves = MasterTable::Instance().MasterInhibitor;
  call.Require(!waves.Empty(), "ROOMS_NOT_RUNNING");
  BattlePlan plan{.mod = "PvP", .deckIndex = deckIndex};
  plan.SetStages({waves.First()->Monsters, {}}, 1, 1);  // the engines scale the first wave to both decks
  return MakeSeedFor(call, plan);
}

Dict Record(CloudCall& call, bool won) {
  const Ref<UserInfo> user = call.user();
  const Ref<PvPRankRecord> record = CurrentRecord(call);
  const Ref<PvPRankRecord> old = Util::DeserializeJson<PvPRankRecord>(Util::SerializeJson(record));
  const int oldWins = user->PvPWin;
  if (won) {
    user->PvPWin += 1;
    record->Win += 1;
    record->PvPPoint += kWinPoints;
  } else {
    record->Lose += 1;
    record->PvPPoint = std::max(0, record->PvPPoint - kLosePoints);
  }
  record->HighestPvPPoint = std::max(record->HighestPvPPoint, record->PvPPoint);
  record->WinRatio = static_cast<double>(record->Win) / (record->Win + record->Lose);
  record->Nickname = user->Nickname;
  record->Level = user->Level;
  call.notes().Set("PvPRecord", Util::SerializeJson(record));
  PvPBoard::Keep(call, *user, record);  // ranked among every player and bot of the season
  return {{"UserID", user->objectId},
          {"OldPvPWin", oldWins},
          {"Win", user->PvPWin},  // the count after the match, which the result screen shows
          {"Lose", won ? 0 : 1},
          {"OldLevel", user->Level},
          {"NewLevel", user->Level},
          {"OldPvPRecord", Value(old.Get())},
          {"NewPvPRecord", Value(record.Get())},
          {"UserDiff", Dict{{"PvPWin", user->PvPWin}}}};
}

}  // namespace PvPMatches
