#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/util.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/master_raid_pass.h"
#include "data/master/rules_host.h"
#include "data/player/pass_records.h"
#include "data/player/rank_records.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mode_battle.h"
#include "server/calls/named_purchase.h"
#include "server/calls/raid_pass_season.h"
#include "server/calls/raid_store.h"
#include "server/calls/ranked_profile.h"
#include "server/calls/rankings.h"
#include "server/calls/server_day.h"
#include "server/calls/social_graph.h"
#include "server/calls/wallet.h"
#include "server/players/player_records.h"
#include "server/players/player_store.h"

// Raids: a boss that one player summons and everyone it is opened to fights. Its health is the server's: each battle
// takes from it what the server's replay of that battle dealt, and the battle that takes the last of it ends the
// fighting for all. The rewards of a defeated boss are paid by damage rank, each fighter's once.

namespace {

constexpr const char* kMode = "Raid";
constexpr int kSettleMinutes = 10;  // after a raid ran out of time, for the battles still being fought
constexpr int kGlobalListed = 20;   // raids of strangers that the list offers at most
constexpr int kTopRanks = 100;      // records that a season's ranking shows
constexpr const char* kClaimsNote = "RaidClaims";
constexpr const char* kBoxDayNote = "RaidRankBoxDay";
constexpr const char* kPassClaimNote = "RaidPassLastClaim";

const List<std::string> kEndKeys = {
    "TotalDamage",  "UsedStamina",    "PlayCount",        "MaxDamage",         "AccDamage",         "LastMaxDamage",
    "RaidObjectID", "RaidInfo",       "RaidRecords",      "MyRecord",          "Rewards",           "ExpRatio",
    "RankMasterID", "RankType",       "RaidPassAddScore", "RaidPassMonsterID", "OwnerClearHistory", "TopRankUserInfos",
    "MyRank",       "TotalRecordCnt", "TotalScore",       "MyRankInfo"};

const MasterTable& Tables() { return MasterTable::Instance(); }

// The server sends small tables as maps from an id in decimal to a number.
int NumberUnder(const Dict& table, int id) { return Util::ConvertToInt(table.GetOr(std::to_string(id))); }

Ref<MasterRaid> LevelRow(int level) {
  return FindRow(Tables().MasterRaid, [&](const MasterRaid& row) { return row.Enabled && row.Level == level; });
}

Ref<MasterRaidSeason> RunningSeason(DateTime now) {
  return FindRow(Tables().MasterRaidSeason, [&](const MasterRaidSeason& row) {
    return row.Enabled && row.OpenTime.ToServerTime() < now && now < row.CloseTime.ToServerTime();
  });
}

// The season's bosses and those that a running event adds.
List<int> SummonableBosses(const MasterRaidSeason& season) {
  List<int> bosses = season.BossMonsters;
  for (const Ref<EnchantEvent>& event : RulesHost::Get().GetCurrEvent()) {
    if (event && event->Action == "AddRaidBoss") bosses.Add(static_cast<int>(event->Param2));
  }
  return bosses;
}

std::string GemOf(const MasterMonster& boss) { return boss.Element + "Gem"; }

int64_t BossHealth(const MasterMonster& boss, const MasterRaid& level) {
  return static_cast<int64_t>(std::ceil(boss.HPPerLevel * level.HealthDelta));
}

void AddLevel(Dict& history, int bossID, int level) {
  const std::string key = std::to_string(bossID);
  List<int> levels = history.GetOr(key).IsList() ? history[key].To<List<int>>() : List<int>();
  if (!levels.Contains(level)) levels.Add(level);
  history.Set(key, levels);
}

Dict ClearInfo(const UserInfo& user) {
  return {{"UserObjectID", user.objectId},
          {"RaidClearHistory", user.RaidClearHistory},
          {"RaidClearRewardHistory", user.RaidClearRewardHistory}};
}

// The day's count of rank boxes starts afresh when the server's day turns.
void OpenTheDay(CloudCall& call) {
  if (TurnTheDay(call.notes(), kBoxDayNote, call.now)) call.user()->TakenRaidRankBoxCount = 0;
}

bool MayFight(CloudCall& call, const UserRaid& raid) {
  const std::string me = call.user()->objectId;
  if (raid.IsSummoner(me) || raid.PlayedUsers.Contains(me)) return true;
  if (raid.OpenToFriends && SocialGraph(call).AreFriends(me, raid.OwnerObjectID)) return true;
  return raid.IsGlobalOpened(call.now) && raid.GlobalPlayedUsers.Count() < MasterTable::Const()->MaxGlobalRaidPlayer;
}

Dict DetailReply(RaidStore& store, const UserRaid& raid, const std::string& playerId) {
  Dict reply{{"RaidInfo", Value(Ref<UserRaid>(const_cast<UserRaid*>(&raid)))},
             {"RaidRecords", store.ShownRecords(raid.objectId)}};
  if (const Ref<UserRaidRecord> mine = store.RecordOf(raid.objectId, playerId)) {
    reply.Set("MyRecord", RaidStore::Shown(*mine));
  }
  return reply;
}

void SetAll(Dict& reply, const Dict& values) {
  for (const auto& [key, value] : values) reply.Set(key, value);
}

// A new raid, or a raid summoned again, runs from now: it opens to everybody when the last stretch of its time
// begins, unless it is for its summoner and their friends alone.
void SetDates(UserRaid& raid, DateTime now, bool solo) {
  const Ref<ConstValue> values = MasterTable::Const();
  raid.EndDate = now.AddMinutes(values->RaidBossM);
  raid.RealEndDate = raid.EndDate.AddMinutes(kSettleMinutes);
  raid.GlobalOpenDate = solo ? DateTime() : raid.EndDate.AddMinutes(-values->TurnToGlobalRaidRemainM);
}

// ---- Rankings of a season: every player's hardest hit on each boss.

std::string RankType(int bossID) { return Format("DamageTo{0}", bossID); }
std::string BoardName(int season, int bossID) { return Format("Raid:{0}:{1}", season, RankType(bossID)); }

Dict ShownRank(const RankEntry& entry) {
  Dict shown = entry.record;
  shown.Remove("RaidRecordID");
  shown.Set("Rank", entry.rank);
  return shown;
}

Dict RankingReply(CloudCall& call, int season, int bossID) {
  const Ranking board(call, BoardName(season, bossID));
  const List<RankEntry> top = board.Top(kTopRanks);
  double total = 0;
  for (const RankEntry& entry : top) total += entry.keys.keys[0];
  Dict reply{{"TopRankUserInfos", top.Select([](const RankEntry& entry) { return Value(ShownRank(entry)); })},
             {"MyRank", board.RankOf(call.user()->objectId)},
             {"TotalRecordCnt", board.Count()},
             {"TotalScore", static_cast<int64_t>(total)}};
  if (const auto mine = board.Find(call.user()->objectId)) reply.Set("MyRankInfo", ShownRank(*mine));
  return reply;
}

// Marks the battle when it is the player's hardest hit on this boss in the season. The battle itself stays with the
// raid's record, whose best battle it is.
void RecordSeasonBest(CloudCall& call, const UserRaid& raid, int64_t damage, const UserRaidRecord& record) {
  if (!FindByID(Tables().MasterRaidSeason, raid.RaidSeasonID)) return;
  Ranking board(call, BoardName(raid.RaidSeasonID, raid.MonsterID));
  const Ref<UserInfo> user = call.user();
  const auto old = board.Find(user->objectId);
  if (old && old->keys.keys[0] >= static_cast<double>(damage)) return;
  const auto shown = New<UserEventRankRecord>();
  shown->objectId = old ? old->record.GetOr("objectId").AsText() : Secrets::NewObjectId();
  shown->RankType = RankType(raid.MonsterID);
  shown->MasterID = raid.RaidSeasonID;
  shown->Score = damage;
  shown->Difficulty = raid.RaidLevel;
  shown->LastRecordedDate = call.now;
  StampRankedProfile(call, *user, *shown);
  Dict kept = Util::ObjectToDic(shown);
  kept.Remove("Rank");
  kept.Set("RaidRecordID", record.objectId);
  RankKeys keys;
  keys.keys[0] = static_cast<double>(damage);
  keys.recorded = call.now;
  board.Put(user->objectId, keys, kept);
}

// ---- The raid pass: points for every battle against one of its bosses.

int PassPoints(CloudCall& call, const UserRaid& raid, int64_t damage) {
  const Ref<UserInfo> user = call.user();
  const Ref<MasterRaidPass> pass = user->CurRaidPassInfo->GetMasterRaidPass();
  if (!pass || pass->EndDate.ToServerTime() <= call.now || !pass->BossID.Contains(raid.MonsterID)) return 0;
  int base = 0;
  int64_t reached = -1;
  for (const Ref<MasterRaidPassScore>& row : Tables().MasterRaidPassScore) {
    if (row && row->MinDamage <= damage && row->MinDamage > reached) {
      reached = row->MinDamage;
      base = row->Score;
    }
  }
  double ratio = 1;
  if (pass->IsUpgraded(user)) ratio += pass->ScorePaidRatio;
  if (raid.IsSummoner(user->objectId)) {
    ratio += pass->ScoreSummonRatio;
  } else if (raid.IsGlobalOpened(call.now)) {
    ratio += pass->ScoreGlobalRatio;
  } else {
    ratio += pass->ScoreFriendRatio;
  }
  const int points = static_cast<int>(std::floor(base * ratio));
  if (points <= 0) return 0;
  Dict& table = user->CurRaidPassInfo->PassPoints;
  const std::string key = std::to_string(raid.MonsterID);
  table.Set(key, user->CurRaidPassInfo->GetPoint(raid.MonsterID) + points);
  return points;
}

// ---- Rewards of a defeated boss.

// A list by rank serves every place beyond its end with its last entry.
int AtPlace(const List<int>& byPlace, int place) { return MasterRaid::AtPlace(byPlace, place); }

int BoxTier(int place) { return place == 1 ? 3 : place <= 3 ? 2 : 1; }

class Payout {
 public:
  Payout(CloudCall& call, const UserRaid& raid, const MasterMonster& boss)
      : call_(call), boss_(boss), trCard_(RaidTrPieceCardID(boss)) {}

  void Reward(const Ref<GeneralReward>& reward) {
    if (reward && reward->RewardValue > 0) rewards.Add(Grant(call_, *reward));
  }
  void Pieces(int count, int trCount) {
    if (count > 0 && boss_.DropCardPieceID >= 0)
      rewards.Add(Grant(call_, GeneralReward("CardPiece", count, boss_.DropCardPieceID)));
    if (trCount > 0 && trCard_ >= 0) rewards.Add(Grant(call_, GeneralReward("TrPiece", trCount, trCard_)));
  }
  // A box opens on the reward screen. A better one holds more: gold, the boss's gems, a summon stone.
  void Boxes(int count, int tier) {
    for (int box = 0; box < count; ++box) {
      const GeneralReward inside = tier >= 3   ? GeneralReward("SoulStone", 1)
                                   : tier == 2 ? GeneralReward(GemOf(boss_), 3)
                                               : GeneralReward("Gold", 300);
      Dict entry = Grant(call_, inside);
      entry.Set("RaidBoxTier", std::to_string(tier));
      rewards.Add(entry);
    }
  }

  List<Value> rewards;

 private:
  CloudCall& call_;
  const MasterMonster& boss_;
  int trCard_;
};

struct Standing {
  int place = 0;    // by damage; 0 without a record
  int bestHit = 0;  // by the hardest hit
  int pick = 0;
  bool mostPlays = false;
  Ref<UserRaidRecord> record;
};

Standing StandingOf(const List<Ref<UserRaidRecord>>& records, const UserRaid& raid, const std::string& playerId) {
  Standing standing;
  List<Ref<UserRaidRecord>> byDamage = records;
  byDamage.Sort([](const auto& a, const auto& b) { return UserRaidRecord::DamageOrder(*a, *b) < 0; });
  List<Ref<UserRaidRecord>> byHit = records;
  byHit.Sort([](const auto& a, const auto& b) { return UserRaidRecord::BestHitOrder(*a, *b) < 0; });
  const auto mine = [&](const Ref<UserRaidRecord>& record) { return record->GameUserObjectID == playerId; };
  standing.place = byDamage.FindIndex(mine) + 1;
  standing.bestHit = byHit.FindIndex(mine) + 1;
  standing.record = records.Find(mine);
  standing.pick = raid.GetPickRank(playerId);
  int most = -1;
  for (const auto& record : records) most = std::max(most, record->PlayCount);
  const int withMost = records.Count([&](const auto& record) { return record->PlayCount == most; });
  standing.mostPlays = standing.record && most > 0 && withMost == 1 && standing.record->PlayCount == most;
  return standing;
}

void Claim(CloudCall& call, bool globalClaim) {
  const std::string raidId = call.params.Text("RaidObjectID");
  const Ref<UserInfo> user = call.user();
  // A claim whose answer was lost is answered again as it was.
  if (call.notes().GetOr(kClaimsNote).IsMap() && call.notes()[kClaimsNote].Contains(raidId)) {
    SetAll(call.reply, call.notes()[kClaimsNote][raidId].AsMap());
    return;
  }
  RaidStore store(call);
  const Ref<UserRaid> raid = store.Require(raidId);
  call.Require(raid->IsGlobalOpened(call.now) == globalClaim, "INVALID_RAID_CLAIM");
  call.Require(call.now >= raid->RealEndDate, "WAIT_CALULATION");
  call.Require(raid->ExistReward(user->objectId, call.now), "RAID_NO_REWARD");
  call.Require(!raid->RewardTaken(user->objectId), "ERROR_ALREADY_TAKEN");
  OpenTheDay(call);

  const Ref<MasterRaid> level = LevelRow(raid->RaidLevel);
  const Ref<MasterMonster> boss = FindByID(Tables().MasterMonster, raid->MonsterID);
  call.Require(level && boss, "RAID_NOT_FOUND");
  const List<Ref<UserRaidRecord>> records = store.Records(raidId);
  const Standing standing = StandingOf(records, *raid, user->objectId);
  const bool global = globalClaim;
  const Ref<ConstValue> values = MasterTable::Const();
  const bool boxesLeft = user->TakenRaidRankBoxCount < values->LimitRaidRankBox;
  Payout pay(call, *raid, *boss);

  if (raid->IsSummoner(user->objectId)) {
    pay.Reward(global ? level->GlobalSummonerReward : level->SummonerReward);
    pay.Pieces(global ? level->GlobalSummonerRewardPieceCount : AtPlace(level->RewardPieceCount, 1),
               global ? level->GlobalSummonerRewardTrPieceCount : AtPlace(level->RewardTrPieceCount, 1));
    pay.Boxes(global ? level->GlobalSummonerRewardBoxCount : AtPlace(level->RewardBoxCount, 1), 2);
  }
  bool tookBoxes = false;
  if (standing.place > 0) {
    const int place = standing.place;
    if (global) {
      pay.Reward(New<GeneralReward>("FriendPoint", AtPlace(level->GlobalRewardFriendPoint, place)));
      const int boxes = AtPlace(level->GlobalRewardBoxCount, place);
      if (boxesLeft && boxes > 0) {
        pay.Boxes(boxes, BoxTier(place));
        tookBoxes = true;
      }
    } else {
      const int base = level->RewardBoxCount.Empty() ? 0 : level->RewardBoxCount.Last();
      const int placeBoxes = AtPlace(level->RewardBoxCount, place);
      pay.Pieces(AtPlace(level->RewardPieceCount, place), AtPlace(level->RewardTrPieceCount, place));
      if (boxesLeft && placeBoxes > 0) {
        pay.Boxes(placeBoxes - base, BoxTier(place));
        pay.Boxes(base, 1);
        tookBoxes = true;
      }
      if (standing.bestHit == 1 && standing.record->MaxDamage > 0) {
        pay.Pieces(level->MaxDamageBossPieceCount, level->MaxDamageBossTrPieceCount);
      }
      if (standing.pick >= 1 && standing.pick <= values->RaidPickRewardRank) {
        pay.Pieces(level->PickRewardPieceCount, level->PickRewardTrPieceCount);
      }
      if (standing.mostPlays) pay.Boxes(level->MaxPlayRewardBoxCount, 1);
    }
  }
  if (tookBoxes) user->TakenRaidRankBoxCount += 1;

  raid->RewardTakenUsers.Add(user->objectId);
  store.Save(*raid);
  // The ranking read the records without their battles; the one saved keeps its battle.
  if (const Ref<UserRaidRecord> whole = store.RecordOf(raidId, user->objectId)) {
    whole->RewardTaken = true;
    store.SaveRecord(*whole);
  }
  const Dict answer{{"Rewards", pay.rewards}, {"Rank", standing.place}};
  if (!call.notes().GetOr(kClaimsNote).IsMap()) call.notes().Set(kClaimsNote, Dict());
  call.notes()[kClaimsNote].AsMap().Set(raidId, answer);
  SetAll(call.reply, answer);
}

// ---- The battle.

Ref<GameMaster> MakeRaidEngine(const Dict& seed) {
  return New<GameMaster>(GameMaster::GenerateBattleStatus(Util::RecordFrom<BattleSeed>(seed)));
}

// The borrowed cards: each the representative card of one of the summoner's friends, no two of one hero.
List<Value> BorrowedCards(CloudCall& call, UserRaid& raid) {
  const List<std::string> ids =
      call.params.Has("SelectedCards") ? call.params.Texts("SelectedCards") : List<std::string>();
  call.Require(ids.Count() <= MasterTable::Const()->RaidMaxAdditionalCardCount, "MAX_SELECT_RAID_CARD");
  const List<std::string> friends = SocialGraph(call).FriendIds(raid.OwnerObjectID);
  List<Value> cards;
  List<int> heroes;
  for (const std::string& id : ids) {
    Ref<CardInfo> lent;
    std::string lender;
    for (const std::string& friendId : friends) {
      if (!call.players().Exists(friendId)) continue;
      const Ref<UserInfo> other = call.OtherUser(friendId);
      const Ref<CardInfo> card = other->GetCardInfo(other->RepresentCardID);
      if (card && card->objectId == id) {
        lent = card;
        lender = friendId;
        break;
      }
    }
    call.Require(lent != nullptr, "INVALID_FRIEND_CARD");
    call.Require(!heroes.Contains(lent->MasterCardID), "TOAST_NO_SAME_CARD");
    heroes.Add(lent->MasterCardID);
    cards.Add(PlayerRecords::FullForm(*lent));
    Ref<UserRaidPlayCount> pick = raid.PickUsers.Find([&](const auto& entry) { return entry->ID == lender; });
    if (!pick) {
      pick = New<UserRaidPlayCount>();
      pick->ID = lender;
      raid.PickUsers.Add(pick);
    }
    pick->Count += 1;
  }
  return cards;
}

}  // namespace

CLOUD_FUNCTION(GetRaidList) {
  const Ref<UserInfo> user = call.user();
  OpenTheDay(call);
  JoinRunningRaidPass(call);
  RaidStore store(call);
  const List<std::string> friends = SocialGraph(call).FriendIds(user->objectId);
  List<Value> own;
  List<Ref<UserRaid>> open;
  for (const Ref<UserRaid>& raid : store.Recent()) {
    const bool mine = raid->IsSummoner(user->objectId) || raid->PlayedUsers.Contains(user->objectId);
    if (mine || (raid->OpenToFriends && friends.Contains(raid->OwnerObjectID))) {
      own.Add(Value(raid));
    } else if (raid->IsGlobalOpened(call.now) && raid->IsRunning(call.now) &&
               raid->GlobalPlayedUsers.Count() < MasterTable::Const()->MaxGlobalRaidPlayer) {
      open.Add(raid);
    }
  }
  open.Sort([](const auto& a, const auto& b) { return a->GlobalPlayedUsers.Count() < b->GlobalPlayedUsers.Count(); });
  if (open.Count() > kGlobalListed) open.RemoveRange(kGlobalListed, open.Count() - kGlobalListed);
  call.reply.Set("RaidList", own);
  call.reply.Set("GlobalRaidList", open.Select([](const Ref<UserRaid>& raid) { return Value(raid); }));
  call.reply.Set("RaidClearInfo", ClearInfo(*user));
}

CLOUD_FUNCTION(GetRaidDetail) {
  RaidStore store(call);
  const Ref<UserRaid> raid = store.Require(call.params.Text("RaidObjectID"));
  SetAll(call.reply, DetailReply(store, *raid, call.user()->objectId));
  if (!call.params.Has("NeedFriendList") || !call.params.Bool("NeedFriendList")) return;
  const List<std::string> friends = SocialGraph(call).FriendIds(raid->OwnerObjectID);
  call.reply.Set("GameUserObjectID", raid->OwnerObjectID);
  call.reply.Set("Nickname", raid->OwnerNickname);
  call.reply.Set("FriendList",
                 friends.Where([&](const std::string& id) { return call.players().Exists(id); })
                     .Select([&](const std::string& id) { return Value(call.players().PublicProfile(id)); }));
}

// A summon named by "PurchaseID" and sent again after a lost answer is answered from the first: one raid, one price.
CLOUD_FUNCTION(SummonRaidBoss) {
  NamedPurchase press(call, "LastRaidSummon");
  if (press.AnswerRepeat()) return;
  const Ref<UserInfo> user = call.user();
  const Ref<MasterRaidSeason> season = RunningSeason(call.now);
  call.Require(season != nullptr, "NOT_RAID_SEASON");
  const int bossID = call.params.Int("MonsterID");
  call.Require(SummonableBosses(*season).Contains(bossID), "NOT_RAID_SEASON");
  const Ref<MasterRaid> level = call.RowOf(Tables().MasterRaid, "RaidID");
  const Ref<MasterMonster> boss = FindByID(Tables().MasterMonster, bossID);
  call.Require(boss != nullptr, "NOT_RAID_SEASON");
  call.Require(user->IsRewardedRaidLevel(bossID, level->Level), "TOAST_NOT_OPEN_BOSS");
  const bool solo = call.params.Has("SoloMode") && call.params.Bool("SoloMode");
  call.Require(!solo || NumberUnder(user->RaidOpenConditionRecord, bossID) >= level->Level, "TOAST_NOT_OPEN_BOSS");
  Charge(call, "SoulStone", level->ReqSoulStone);
  Charge(call, "DarkPiece", level->ReqDarkPiece);
  Charge(call, GemOf(*boss), level->ReqGem);

  auto raid = New<UserRaid>();
  raid->objectId = Secrets::NewObjectId();
  raid->createdAt = call.now;
  raid->OwnerNickname = user->Nickname;
  raid->OwnerObjectID = user->objectId;
  raid->OwnerLevel = user->Level;
  raid->RaidSeasonID = season->ID;
  raid->MonsterID = bossID;
  raid->RaidLevel = level->Level;
  raid->Stamina = level->Stamina;
  raid->MaxHP = raid->CurrentHP = static_cast<double>(BossHealth(*boss, *level));
  raid->OpenToFriends = false;
  SetDates(*raid, call.now, solo);
  RaidStore store(call);
  store.Save(*raid);
  const Ref<UserRaidRecord> record = store.NewRecord(raid->objectId);
  store.SaveRecord(*record);
  call.reply.Set("RaidInfo", Value(raid));
  call.reply.Set("RaidRecord", RaidStore::Shown(*record));
  press.Remember();
}

// Anyone who fought a raid that ran out of time with its boss alive may summon it again once, as its new summoner. A
// summon named by "PurchaseID" and sent again is answered from the first.
CLOUD_FUNCTION(ReSummonRaidBoss) {
  NamedPurchase press(call, "LastRaidReSummon");
  if (press.AnswerRepeat()) return;
  const Ref<UserInfo> user = call.user();
  RaidStore store(call);
  const Ref<UserRaid> raid = store.Require(call.params.Text("RaidObjectID"));
  call.Require(raid->OriginalOwnerObjectID.empty(), "ALREADY_RESUMMONED");
  call.Require(raid->ReSummonable(call.now), "RAID_NOT_RESUMMONABLE");
  call.Require(raid->IsSummoner(user->objectId) || raid->PlayedUsers.Contains(user->objectId), "RAID_NOT_FOUND");
  call.Require(user->IsRewardedRaidLevel(raid->MonsterID, raid->RaidLevel), "TOAST_NOT_OPEN_BOSS");
  const Ref<MasterRaid> level = LevelRow(raid->RaidLevel);
  const Ref<MasterMonster> boss = FindByID(Tables().MasterMonster, raid->MonsterID);
  call.Require(level && boss, "RAID_NOT_FOUND");
  Charge(call, "SoulStone", level->ReqSoulStone);
  Charge(call, GemOf(*boss), level->ReqGem);

  raid->OriginalOwnerObjectID = raid->OwnerObjectID;
  raid->OwnerObjectID = user->objectId;
  raid->OwnerNickname = user->Nickname;
  raid->OwnerLevel = user->Level;
  raid->SupportedStamina = false;
  SetDates(*raid, call.now, raid->GlobalOpenDate == DateTime());
  store.Save(*raid);
  if (!store.RecordOf(raid->objectId, user->objectId)) store.SaveRecord(*store.NewRecord(raid->objectId));
  call.reply.Set("RaidInfo", Value(raid));
  call.reply.Set("RaidRecords", store.ShownRecords(raid->objectId));
  press.Remember();
}

// The summoner lets their friends in once their own best battle took the share of the boss that the rules ask, or
// once they have cleared or opened this boss at this level before.
CLOUD_FUNCTION(OpenRaidToFriends) {
  const Ref<UserInfo> user = call.user();
  RaidStore store(call);
  const Ref<UserRaid> raid = store.Require(call.params.Text("RaidObjectID"));
  call.Require(raid->IsSummoner(user->objectId), "RAID_NOT_FOUND");
  call.Require(raid->IsRunning(call.now) && !raid->IsGlobalOpened(call.now), "RAID_ALREADY_FINISHED");
  if (raid->OpenToFriends) return;
  const Ref<UserRaidRecord> mine = store.RecordOf(raid->objectId, user->objectId);
  const double need = raid->MaxHP * MasterTable::Const()->OpenRaidToFriendsRequireRatio;
  const bool opened = user->IsClearedRaidLevel(raid->MonsterID, raid->RaidLevel) ||
                      NumberUnder(user->RaidOpenConditionRecord, raid->MonsterID) >= raid->RaidLevel;
  call.Require(opened || (mine && mine->MaxDamage >= need), "RAID_OPEN_NEEDS_DAMAGE");
  raid->OpenToFriends = true;
  store.Save(*raid);
  const int reached = NumberUnder(user->RaidOpenConditionRecord, raid->MonsterID);
  if (reached < raid->RaidLevel) user->RaidOpenConditionRecord.Set(std::to_string(raid->MonsterID), raid->RaidLevel);
}

CLOUD_FUNCTION(RaidStart) {
  if (ResendStart(call, kMode)) return;
  const Ref<UserInfo> user = call.user();
  RaidStore store(call);
  const Ref<UserRaid> raid = store.Require(call.params.Text("RaidObjectID"));
  call.Require(raid->IsRunning(call.now), "RAID_ALREADY_FINISHED");
  call.Require(MayFight(call, *raid), "RAID_NOT_OPEN_TO_YOU");
  const Ref<MasterRaid> level = LevelRow(raid->RaidLevel);
  call.Require(level != nullptr, "RAID_NOT_FOUND");
  const int deck = call.params.Index("BattleSettingIndex", user->BattleSetting.Count());
  const bool free = raid->CanSupportStamina(*user);
  const int price = raid->GetEnterStamina(*user, call.now);
  const List<Value> borrowed = BorrowedCards(call, *raid);
  Charge(call, "Stamina", price);
  if (free) raid->SupportedStamina = true;
  store.Save(*raid);

  BattlePlan plan{.mod = kMode, .deckIndex = deck, .makeEngine = MakeRaidEngine};
  const Dict bossEntry{{"MasterMonsterID", raid->MonsterID},
                       {"HealthDelta", level->HealthDelta},
                       {"AttackDelta", level->AttackDelta},
                       {"CurrentHP", static_cast<int64_t>(std::ceil(raid->CurrentHP))},
                       {"RaidBoss", true}};
  plan.battleInfo.Set("ModID", raid->objectId);
  plan.battleInfo.Set("RaidLevel", raid->RaidLevel);
  plan.battleInfo.Set("DungeonInfo", Dict{{"Stages", List<Value>{Dict{{"Monsters", List<Value>{bossEntry}}}}}});
  plan.seedFields.Set("ModID", raid->objectId);
  if (!borrowed.Empty()) plan.seedFields.Set("AdditionalCards", borrowed);
  plan.notes.Set("RaidObjectID", raid->objectId);
  plan.notes.Set("Stamina", price);
  StartModeBattle(call, plan, AfterWin::NoPick);
}

// Every raid battle ends as a win: what counts is the damage that the server's replay shows. A battle that reaches the
// server after the fighting has ended takes nothing and gets its stamina back.
CLOUD_FUNCTION(RaidEnd) {
  if (ResendEnd(call, kMode)) return;
  const FinishedBattle battle = FinishBattle(call, kMode, MakeRaidEngine, ClaimedWin::NotChecked);
  const Ref<UserInfo> user = call.user();
  const std::string raidId = battle.started.notes["RaidObjectID"].AsText();
  const int paid = battle.started.notes["Stamina"].To<int>();
  RaidStore store(call);
  const Ref<UserRaid> raid = store.Require(raidId);
  GameMaster replay(battle.origin);
  replay.battleStatus = battle.end;
  const int64_t damage = std::max<int64_t>(replay.GetTotalDamage(), 0);

  call.reply.Set("RaidObjectID", raidId);
  call.reply.Set("TotalDamage", damage);
  call.reply.Set("Rewards", List<Value>());
  if (!raid->IsRunning(call.now)) {
    AddCurrency(*user, "Stamina", paid);
    call.reply.Set("UsedStamina", 0);
    SetAll(call.reply, DetailReply(store, *raid, user->objectId));
    KeepEnd(call, kMode, kEndKeys);
    return;
  }

  Ref<UserRaidRecord> record = store.RecordOf(raidId, user->objectId);
  if (!record) record = store.NewRecord(raidId);
  const double lastMax = record->MaxDamage;
  record->Nickname = user->Nickname;
  record->Level = user->Level;
  record->PlayCount += 1;
  record->AccDamage += static_cast<double>(damage);
  record->AccDamageTime = call.now;
  if (static_cast<double>(damage) > record->MaxDamage || record->PlayCount == 1) {
    record->MaxDamage = static_cast<double>(damage);
    record->MaxDamageTime = call.now;
    record->UserAction = call.params.All()["UserActions"].ToString();
    record->MasterTableStamp = MasterTable::Instance().TimeStamp.value_or("");
    record->GMVersion = GameMaster::GMVersion;
    record->BattleSeed = Util::RecordFrom<BattleSeed>(Value(battle.started.seed));
    record->OriginStatus = "null";
  }
  store.SaveRecord(*record);

  if (!raid->PlayedUsers.Contains(user->objectId)) raid->PlayedUsers.Add(user->objectId);
  const bool stranger =
      !raid->IsSummoner(user->objectId) && !SocialGraph(call).AreFriends(user->objectId, raid->OwnerObjectID);
  if (raid->IsGlobalOpened(call.now) && stranger && !raid->GlobalPlayedUsers.Contains(user->objectId)) {
    raid->GlobalPlayedUsers.Add(user->objectId);
  }
  raid->CurrentHP -= static_cast<double>(damage);
  if (raid->CurrentHP <= 0) {
    // The last blow: the fighting ends now for everyone, and nothing is left to settle.
    raid->EndDate = raid->RealEndDate = call.now;
    const Ref<UserInfo> owner = raid->OwnerObjectID == user->objectId ? user : call.OtherUser(raid->OwnerObjectID);
    AddLevel(owner->RaidClearHistory, raid->MonsterID, raid->RaidLevel);
    if (owner == user) call.reply.Set("OwnerClearHistory", user->RaidClearHistory);
  }
  store.Save(*raid);

  AddUserExp(*user, paid);
  call.reply.Set("UsedStamina", paid);
  call.reply.Set("PlayCount", record->PlayCount);
  call.reply.Set("MaxDamage", static_cast<int64_t>(record->MaxDamage));
  call.reply.Set("AccDamage", static_cast<int64_t>(record->AccDamage));
  call.reply.Set("LastMaxDamage", static_cast<int64_t>(lastMax));
  SetAll(call.reply, DetailReply(store, *raid, user->objectId));

  RecordSeasonBest(call, *raid, damage, *record);
  if (FindByID(Tables().MasterRaidSeason, raid->RaidSeasonID)) {
    call.reply.Set("RankMasterID", raid->RaidSeasonID);
    call.reply.Set("RankType", RankType(raid->MonsterID));
    SetAll(call.reply, RankingReply(call, raid->RaidSeasonID, raid->MonsterID));
  }
  JoinRunningRaidPass(call);
  if (const int points = PassPoints(call, *raid, damage); points > 0) {
    call.reply.Set("RaidPassAddScore", points);
    call.reply.Set("RaidPassMonsterID", raid->MonsterID);
  }
  KeepEnd(call, kMode, kEndKeys);
}

// A cut-off raid battle goes on only while it is still the player's open battle, against that raid, and the raid is
// still being fought: a battle of a boss that has fallen or run out has nothing left to hit.
CLOUD_FUNCTION(CheckRaidContinue) {
  const std::optional<OpenBattle> battle = OpenBattle::Find(call);
  const std::string raidId = call.params.Text("RaidObjectID");
  call.Require(battle && battle->Mod() == kMode && battle->notes["RaidObjectID"].AsText() == raidId,
               "INVALID_BATTLE_INFO");
  const Ref<UserRaid> raid = RaidStore(call).Require(raidId);
  call.Require(raid->IsRunning(call.now), "RAID_ALREADY_FINISHED");
}

CLOUD_FUNCTION(ClaimRaidReward) { Claim(call, false); }
CLOUD_FUNCTION(ClaimGlobalOpenedRaidReward) { Claim(call, true); }

// A level of a boss opens once the level below it is cleared, and pays for opening once.
CLOUD_FUNCTION(ClaimRaidLevelOpenReward) {
  const Ref<UserInfo> user = call.user();
  const int bossID = call.params.Int("MasterMonsterID");
  const int levelNumber = call.params.Int("Level");
  const Ref<MasterRaid> level = LevelRow(levelNumber);
  const Ref<MasterMonster> boss = FindByID(Tables().MasterMonster, bossID);
  call.Require(level && boss && levelNumber >= 2, "TOAST_NOT_OPEN_BOSS");
  const std::string noteKey = Format("RaidLevelOpen:{0}:{1}", bossID, levelNumber);
  if (user->IsRewardedRaidLevel(bossID, levelNumber) && call.notes().Contains(noteKey)) {
    call.reply.Set("Rewards", call.notes()[noteKey]);
    return;
  }
  call.Require(!user->IsRewardedRaidLevel(bossID, levelNumber), "ERROR_ALREADY_TAKEN");
  call.Require(user->IsClearedRaidLevel(bossID, levelNumber - 1), "TOAST_NOT_OPEN_BOSS");
  List<Value> rewards;
  if (const Ref<LevelOpenReward> open = level->LevelOpenRewards) {
    if (open->PieceCount > 0 && boss->DropCardPieceID >= 0) {
      rewards.Add(Grant(call, GeneralReward("CardPiece", open->PieceCount, boss->DropCardPieceID)));
    }
    if (open->GemCount > 0) rewards.Add(Grant(call, GeneralReward(GemOf(*boss), open->GemCount)));
    rewards.AddRange(Grant(call, open->Rewards));
  }
  AddLevel(user->RaidClearRewardHistory, bossID, levelNumber);
  call.notes().Set(noteKey, rewards);
  call.reply.Set("Rewards", rewards);
}

CLOUD_FUNCTION(GetRaidRankInfo) {
  const Ref<MasterRaidSeason> season = FindByID(Tables().MasterRaidSeason, call.params.Int("Season"));
  call.Require(season != nullptr, "NOT_RAID_SEASON");
  for (const int boss : season->BossMonsters) call.reply.Set(RankType(boss), RankingReply(call, season->ID, boss));
}

// The battle setting of a season record, for the ranking's detail.
CLOUD_FUNCTION(GetUserEventRankRecordExtraParams) {
  const auto row = call.database().QueryOne(
      "SELECT record FROM rank_entries WHERE board LIKE 'Raid:%' AND json_extract(record, '$.objectId') = ?",
      call.params.Text("RecordID"));
  call.Require(row.has_value(), "NO_USER_EVENT_RANK_EXTRAPARAMS");
  const Value entry = BackendProtocol::Read((*row)["record"].AsText());
  const Ref<UserRaidRecord> record = RaidStore(call).FindRecord(entry.Get("RaidRecordID").ToString());
  call.Require(record && record->BattleSeed, "NO_USER_EVENT_RANK_EXTRAPARAMS");
  call.reply.Set("ExtraParams", Dict{{"BattleSeed", Value(record->BattleSeed)}});
}

// A fighter's best battle, for anyone who sees the raid.
CLOUD_FUNCTION(GetRaidReplay) {
  RaidStore store(call);
  const Ref<UserRaidRecord> record = store.FindRecord(call.params.Text("RaidRecordID"));
  call.Require(record && record->PlayCount > 0, "ERR_INVALID_REPLAY");
  call.reply.Set("RaidRecord", Value(record));
}

// ---- The raid pass.

namespace {

Ref<MasterRaidPass> RunningPass(CloudCall& call) {
  const Ref<MasterRaidPass> pass = call.user()->CurRaidPassInfo->GetMasterRaidPass();
  call.Require(pass && call.now < pass->EndDate.ToServerTime(), "RAID_PASS_ENDED");
  return pass;
}

bool OwnsHero(const Ref<UserInfo>& user, int masterCardID) {
  return user->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardID; });
}

// Times a repeating reward can still be taken.
int RepeatsLeft(const UserInfo& user, const MasterRaidPassReward& reward) {
  const RaidPassInfo& progress = *user.CurRaidPassInfo;
  const int points = progress.GetPoint(reward.BossID);
  if (reward.RepeatScore < 1 || points < reward.Score) return 0;
  const int taken = progress.RewardedHistory.Count([&](int id) { return id == reward.ID; });
  return std::max(0, (points - reward.Score) / reward.RepeatScore + 1 - taken);
}

bool Claimable(const Ref<UserInfo>& user, const Ref<MasterRaidPass>& pass, const MasterRaidPassReward& reward) {
  if (reward.IsPaidReward && !pass->IsUpgraded(user)) return false;
  if (reward.RepeatScore > 0) return RepeatsLeft(*user, reward) > 0;
  return reward.CanTake(user, pass);
}

void TakePassReward(CloudCall& call, const MasterRaidPassReward& reward, List<Value>& rewards) {
  if (reward.Reward) rewards.Add(Grant(call, *reward.Reward));
  call.user()->CurRaidPassInfo->RewardedHistory.Add(reward.ID);
}

// A claim whose answer was lost finds the pass's history as it left it, and is answered again.
bool RepeatPassClaim(CloudCall& call, const Value& what) {
  const Value last = call.notes().GetOr(kPassClaimNote);
  if (!last.IsMap() || last.Get("What") != what) return false;
  if (last.Get("History").To<int>() != call.user()->CurRaidPassInfo->RewardedHistory.Count()) return false;
  call.reply.Set("Rewards", last.Get("Rewards"));
  return true;
}

void KeepPassClaim(CloudCall& call, const Value& what, const List<Value>& rewards) {
  call.notes().Set(
      kPassClaimNote,
      Dict{{"What", what}, {"History", call.user()->CurRaidPassInfo->RewardedHistory.Count()}, {"Rewards", rewards}});
  call.reply.Set("Rewards", rewards);
}

}  // namespace

CLOUD_FUNCTION(ReqRaidPassReward) {
  const int rewardID = call.params.Int("RewardID");
  if (RepeatPassClaim(call, rewardID)) return;
  const Ref<UserInfo> user = call.user();
  const Ref<MasterRaidPass> pass = RunningPass(call);
  const Ref<MasterRaidPassReward> reward =
      pass->GetRewards().Find([&](const Ref<MasterRaidPassReward>& row) { return row->ID == rewardID; });
  call.Require(reward != nullptr, "ERROR_ALREADY_TAKEN");
  call.Require(Claimable(user, pass, *reward), "ERROR_ALREADY_TAKEN");
  call.Require(!reward->Reward || reward->Reward->RewardType != "HeroPiece" || OwnsHero(user, reward->Reward->Extra),
               "CantGetHeroPiece_NoCard");
  List<Value> rewards;
  TakePassReward(call, *reward, rewards);
  KeepPassClaim(call, rewardID, rewards);
}

CLOUD_FUNCTION(ReqRaidPassRemainRewards) {
  if (RepeatPassClaim(call, "All")) return;
  const Ref<UserInfo> user = call.user();
  const Ref<MasterRaidPass> pass = RunningPass(call);
  List<Ref<MasterRaidPassReward>> due;
  List<int> repeats;
  for (const Ref<MasterRaidPassReward>& reward : pass->GetRewards()) {
    if (!Claimable(user, pass, *reward)) continue;
    call.Require(!reward->Reward || reward->Reward->RewardType != "HeroPiece" || OwnsHero(user, reward->Reward->Extra),
                 "CantGetHeroPiece_NoCard");
    due.Add(reward);
    repeats.Add(reward->RepeatScore > 0 ? RepeatsLeft(*user, *reward) : 1);
  }
  call.Require(!due.Empty(), "ERROR_ALREADY_TAKEN");
  List<Value> rewards;
  for (int index = 0; index < due.Count(); ++index) {
    for (int time = 0; time < repeats[index]; ++time) TakePassReward(call, *due[index], rewards);
  }
  KeepPassClaim(call, "All", rewards);
}
