#include "server/calls/board_dice.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/master/master_trial_tower.h"
#include "data/master/master_zudu_zorede.h"
#include "data/player/event_records.h"
#include "data/player/guild_info.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/guild_store.h"
#include "server/calls/ranked_profile.h"
#include "server/calls/rankings.h"
#include "server/calls/social_graph.h"
#include "server/calls/wallet.h"

// The board-dice event: tokens, which stamina spent earns, roll two dice on the server and move the player's token
// around the board; passing the start completes a cycle, and set numbers of cycles pay rewards that the player claims.
// The players are ranked by their cycles until the board's real end.

namespace {

constexpr const char* kRankType = "CycleCnt";
constexpr int kKeptRolls = 50;

std::string BoardName(int boardID) { return Format("ZuduZorede:{0}", boardID); }

Dict Shown(const RankEntry& entry) {
  Dict shown = entry.record;
  shown.Set("Rank", entry.rank);
  return shown;
}

// The player's record on the ranking, after the cycles changed, with the guild they are in.
Dict KeepRank(CloudCall& call, const MasterZuduZorede& board, const ZuduZoredeEventInfo& progress) {
  const UserInfo& user = *call.user();
  const auto record = New<UserEventRankRecord>();
  record->objectId = Format("{0}:{1}", board.ID, user.objectId);
  record->RankType = kRankType;
  record->MasterID = board.ID;
  record->Score = progress.CycleCnt;
  record->LastRecordedDate = call.now;
  StampRankedProfile(call, user, *record);
  Dict kept = Util::ObjectToDic(record);
  kept.Remove("Rank");
  RankKeys keys;
  keys.keys[0] = static_cast<double>(progress.CycleCnt);
  keys.recorded = call.now;
  Ranking ranking(call, BoardName(board.ID));
  ranking.Put(user.objectId, keys, kept);
  record->Rank = ranking.RankOf(user.objectId);
  call.reply.Set("NewRankData", Dict{{kRankType, record->Rank}});
  call.reply.Set("NewRecords", Dict{{kRankType, Util::ObjectToDic(record)}});
  return Util::ObjectToDic(record);
}

Dict RankingReply(const Ranking& ranking, const std::string& playerId) {
  Dict reply;
  reply.Set("TopRankUserInfos",
            ranking.Top(TrialTowerTopCount()).Select([](const RankEntry& entry) { return Value(Shown(entry)); }));
  const std::optional<RankEntry> mine = ranking.Find(playerId);
  reply.Set("MyRank", mine ? mine->rank : kUnranked);
  reply.Set("TotalRecordCnt", ranking.Count());
  if (mine) reply.Set("MyRankInfo", Shown(*mine));
  return reply;
}

// The guilds' standings: the cycles of the players whose record names the guild, added up, more first and the guild
// whose players recorded last later among equal sums. A guild's row shows its name, level and marks.
Dict GuildRankingReply(const Ranking& players, const std::string& guildId) {
  List<Ref<UserEventRankRecord>> guilds;
  for (const RankEntry& entry : players.Range(1, players.Count())) {
    const auto player = New<UserEventRankRecord>();
    Util::CopySameNameValues(entry.record, player);
    if (player->GuildUID.empty()) continue;
    Ref<UserEventRankRecord> guild = guilds.Find([&](const auto& one) { return one->GuildUID == player->GuildUID; });
    if (!guild) {
      guild = player;
      guild->objectId = Format("{0}:{1}", player->MasterID, player->GuildUID);
      guild->OwnerID = player->GuildUID;
      guild->Nickname = player->GuildName;
      guild->Level = player->GuildLevel;
      guild->UserTitleID = -1;
      guilds.Add(guild);
      continue;
    }
    guild->Score += player->Score;
    guild->LastRecordedDate = std::max(guild->LastRecordedDate, player->LastRecordedDate);
  }
  guilds.Sort([](const auto& a, const auto& b) {
    return a->Score != b->Score ? a->Score > b->Score : a->LastRecordedDate < b->LastRecordedDate;
  });
  for (int place = 0; place < guilds.Count(); ++place) guilds[place]->Rank = place + 1;
  const auto shown = [](const Ref<UserEventRankRecord>& guild) { return Value(Util::ObjectToDic(guild)); };
  Dict reply;
  reply.Set("TopRankUserInfos", guilds.Take(TrialTowerTopCount()).Select(shown));
  const Ref<UserEventRankRecord> mine = guilds.Find([&](const auto& one) { return one->GuildUID == guildId; });
  reply.Set("MyRank", mine ? mine->Rank : kUnranked);
  reply.Set("TotalRecordCnt", guilds.Count());
  if (mine) reply.Set("MyRankInfo", shown(mine));
  return reply;
}

}  // namespace

// "IsMulti" rolls the day's multiple at once. The dice are the server's own: a roll that names its result is refused.
CLOUD_FUNCTION(ZuduZoredeRollDice) {
  for (const char* forged : {"DiceResult", "RollResult", "TileHistory"}) {
    call.Require(!call.params.Has(forged), "INVALID_PARAMETER");
  }
  const Ref<MasterZuduZorede> board = PlayableBoard(call.now);
  call.Require(board != nullptr, "Already_End_Event");
  JoinZuduZorede(call);
  ZuduZoredeEventInfo& progress = *call.user()->CurZuduZoredeEvent;
  const bool multi = call.params.Has("IsMulti") && call.params.Bool("IsMulti");
  const int rolls = multi ? std::max(MasterTable::Const()->ZuduZoredeMultiRollCount, 1) : 1;
  call.Require(progress.RemainToken() >= rolls, "SHORTAGE_ZuduZoredeToken");
  const List<Ref<MasterZuduZoredeTile>> tiles = progress.GetTiles();
  call.Require(!tiles.Empty(), "Already_End_Event");
  progress.UsedToken += rolls;

  List<Value> histories;
  List<Value> granted;
  for (int i = 0; i < rolls; ++i) {
    const int first = Secrets::RandomBelow(6) + 1;
    const int second = Secrets::RandomBelow(6) + 1;
    const BoardRoll roll = MoveOnBoard(tiles, progress.GetCurTileIdx(), DiceSteps(first, second));
    progress.CycleCnt += roll.cyclesDone;
    // The roll's record keeps its rewards as the reward screens read them, in the order they were earned.
    List<Value> paid;
    for (const Ref<GeneralReward>& reward : roll.rewards) paid.AddRange(GrantEach(call, *reward));
    const auto history = New<DiceHistoryInfo>();
    history->TimeStamp = call.now;
    history->DiceResult = {first, second};
    history->TileHistory = roll.tileHistory;
    history->Rewards = ToJson(paid);
    progress.DiceHistory.Add(history);
    histories.Add(Util::ObjectToDic(history));
    granted.AddRange(paid);
  }
  while (progress.DiceHistory.Count() > kKeptRolls) progress.DiceHistory.RemoveAt(0);
  KeepRank(call, *board, progress);
  call.reply.Set("RollResult", histories);
  call.reply.Set("Rewards", granted);
}

// A cycle reward, once the player has gone round that many times, once. Claims are taken until the ranking closes.
CLOUD_FUNCTION(ReqZuduZoredeCycleReward) {
  const Ref<MasterZuduZorede> board = RankedBoard(call.now);
  call.Require(board != nullptr, "Already_End_Event");
  JoinZuduZorede(call);
  ZuduZoredeEventInfo& progress = *call.user()->CurZuduZoredeEvent;
  const int cycles = call.params.Int("CycleCnt");
  const Ref<CycleReward> reward =
      board->CycleRewardsInfo.Find([&](const Ref<CycleReward>& one) { return one->CycleCnt == cycles; });
  call.Require(reward != nullptr, "INVALID_PARAMETER");
  call.Require(progress.CycleCnt >= cycles, "NOT_ACHIEVED");
  call.Require(!progress.CycleRewardHistory.Contains(cycles), "ALREADY_REWARDED");
  progress.CycleRewardHistory.Add(cycles);
  call.reply.Set("Rewards", Grant(call, reward->Rewards));
  KeepRank(call, *board, progress);
}

// The players' ranking by cycles, the player's friends among them and the guilds'.
CLOUD_FUNCTION(GetZuduZoredeRankInfo) {
  const Ref<MasterZuduZorede> board = RankedBoard(call.now);
  call.Require(board != nullptr, "Already_End_Event");
  const Ranking ranking(call, BoardName(board->ID));
  call.reply.Set("UserRankInfo", RankingReply(ranking, call.user()->objectId));
  const Ref<GuildInfo> guild = GuildStore(call).OfPlayer(call.user()->objectId);
  call.reply.Set("GuildRankInfo", GuildRankingReply(ranking, guild ? guild->objectId : ""));
  List<std::string> ids = SocialGraph(call).FriendIds(call.user()->objectId);
  ids.Add(call.user()->objectId);
  List<RankEntry> friends;
  for (const std::string& id : ids) {
    if (const std::optional<RankEntry> entry = ranking.Find(id)) friends.Add(*entry);
  }
  friends.SortBy([](const RankEntry& entry) { return entry.rank; });
  call.reply.Set("FriendsRank", friends.Select([](const RankEntry& entry) { return Value(Shown(entry)); }));
}
