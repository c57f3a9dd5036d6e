#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "core/record_copy.h"
#include "data/master/event_shop_item.h"
#include "data/master/general_reward.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_monster.h"
#include "data/master/rank_reward_data.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/quest_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_mail.h"
#include "server/calls/abyss_crack_season.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mail_box.h"
#include "server/calls/mode_battle.h"
#include "server/calls/wallet.h"
#include "server/game_service.h"

// The abyss crack: a season of floors climbed one battle each, and a boss fought at a level that the player picks,
// whose wounds stand from battle to battle. Every entry takes a ticket, which stamina spent during the season earns. A
// floor won scores its base less the turns it took, and keeps its fewest turns; a boss scores the health it lost, by
// the level. The best score of the season ranks the player. The best blow on a boss level can be dealt again for an
// entry each, without a battle.

namespace {

constexpr const char* kFloorMode = "AbyssCrackDungeon";
constexpr const char* kBossMode = "AbyssCrackBossDungeon";
constexpr int kFloorBase = 1000;      // a first floor's score before its turns
constexpr int kFloorStep = 250;       // what each floor further adds
constexpr int kTurnPenalty = 20;      // what each turn takes off, down to half the base
constexpr double kLevelRatio = 0.5;   // what each boss level above the first adds to its damage's worth
constexpr int kMostPerPurchase = 99;  // what the quantity pop-up lets the player ask for at once

// The record's season, while the player may still climb it.
Ref<MasterAbyssCrack> ClimbableSeason(CloudCall& call) {
  JoinAbyssCrack(call);
  const Ref<AbyssCrackInfo> record = call.user()->CurAbyssCrack;
  const Ref<MasterAbyssCrack> season = record->GetMasterData();
  call.Require(season && season->Enabled && call.now <= record->DungeonEndDate && call.now < record->EndDate,
               "Toast_DungeonClosed");
  return season;
}

// The record's season, until its end: its battles end, its shop sells and its rank pays until then.
Ref<MasterAbyssCrack> RunningSeason(CloudCall& call) {
  JoinAbyssCrack(call);
  const Ref<AbyssCrackInfo> record = call.user()->CurAbyssCrack;
  const Ref<MasterAbyssCrack> season = record->GetMasterData();
  call.Require(season && call.now < record->EndDate, "Already_End_Event");
  return season;
}

// The season's floors in the table's order: a floor's place there is its index.
List<Ref<MasterAbyssCrackDungeon>> FloorsOf(const MasterAbyssCrack& season) {
  return RowsWhere(MasterTable::Instance().MasterAbyssCrackDungeon,
                   [&](const MasterAbyssCrackDungeon& row) { return season.DungeonIDs.Contains(row.ID); });
}

// The index of an open floor of the season, or the call is refused.
int OpenFloorIndex(CloudCall& call, const MasterAbyssCrack& season, int dungeonID, bool boss) {
  const int index =
      FloorsOf(season).FindIndex([&](const Ref<MasterAbyssCrackDungeon>& row) { return row->ID == dungeonID; });
  if (index < 0) Parameters::Refuse("DungeonID", "a floor of the season");
  call.Require(MasterTable::Instance().MasterAbyssCrackDungeon[dungeonID]->IsBoss == boss, "INVALID_DUNGEON");
  call.Require(index <= call.user()->CurAbyssCrack->ClearHistory.Count(), "DUNGEON_LOCKED");
  return index;
}

Ref<MasterAbyssCrackBossLevel> BossLevelOf(CloudCall& call, int level) {
  const Ref<MasterAbyssCrackBossLevel> row = FindRow(
      MasterTable::Instance().MasterAbyssCrackBossLevel,
      [&](const MasterAbyssCrackBossLevel& candidate) { return candidate.Enabled && candidate.Level == level; });
  if (!row) Parameters::Refuse("BossLevel", "a level of the boss");
  call.Require(level <= call.user()->CurAbyssCrack->MaxClearBossLV + 1, "BOSS_LEVEL_LOCKED");
  return row;
}

int64_t FullHealth(const MasterAbyssCrack& season, const MasterAbyssCrackBossLevel& level) {
  const Ref<MasterMonster> boss = season.GetBoss();
  return boss ? static_cast<int64_t>(level.HealthDelta * boss->HPPerLevel) : 0;
}

// The boss that stands at a level: its wounds, or a fresh one.
int64_t StandingHealth(const AbyssCrackInfo& record, const MasterAbyssCrackBossLevel& level, int64_t full) {
  return record.RemainBossLV == level.Level && record.RemainBossHP > 0 ? record.RemainBossHP : full;
}

double BuffOf(CloudCall& call, const MasterAbyssCrack& season, int deck) {
  return season.GetTotalBuffValue(call.user(), deck);
}

List<Value> RewardList(const List<Ref<GeneralReward>>& rewards) {
  return rewards.Where([](const Ref<GeneralReward>& reward) { return bool(reward); })
      .Select([](const Ref<GeneralReward>& reward) { return Value(Util::ObjectToDic(reward)); });
}

// Pays a list and answers with the rewards as a reward pop-up shows them.
List<Value> Pay(CloudCall& call, const List<Ref<GeneralReward>>& rewards) {
  return Grant(call, rewards.Where([](const Ref<GeneralReward>& reward) { return reward && reward->RewardValue > 0; }));
}

// Pays a list and answers with the rewards themselves, for a result's list of reward icons.
List<Value> PayListed(CloudCall& call, const List<Ref<GeneralReward>>& rewards) {
  const auto paid = rewards.Where([](const Ref<GeneralReward>& reward) { return reward && reward->RewardValue > 0; });
  Grant(call, paid);
  return RewardList(paid);
}

void SetRecordReply(CloudCall& call, const AbyssCrackBoard& board) {
  const Ref<UserInfo> user = call.user();
  user->LastAbyssCrackRecord = board.RecordOf(*user);
  call.reply.Set("NewRecord", Util::ObjectToDic(user->LastAbyssCrackRecord));
  call.reply.Set("NewRank", user->LastAbyssCrackRecord->Rank);
}

// A boss level's best blow, as the server saw it in a replay.
Ref<AbyssCrackMaxDamageRecord> MaxDamageOf(const AbyssCrackRankRecord& record, int level) {
  return record.MaxDamages.Find([&](const Ref<AbyssCrackMaxDamageRecord>& entry) { return entry->BossLevel == level; });
}

struct BossBlows {
  int64_t before = 0;
  int64_t after = 0;
  int kills = 0;
};

// Records a boss brought down: the level is cleared, the next one opens, and the clear pays.
void KillBoss(CloudCall& call, const MasterAbyssCrackBossLevel& level, List<Value>& clearRewards,
              List<Value>& firstClearRewards, bool listed) {
  const Ref<AbyssCrackInfo> record = call.user()->CurAbyssCrack;
  clearRewards.AddRange(listed ? PayListed(call, {level.ClearReward}) : Pay(call, {level.ClearReward}));
  if (level.Level > record->MaxClearBossLV) {
    firstClearRewards.AddRange(Pay(call, {level.FirstClearReward}));
    record->MaxClearBossLV = level.Level;
  }
}

// The battle's damage on the season's board, weighted by the boss's level: the best damage at that level, and the
// player's record when the score beats it (or is the first), with the battle that made it.
void ScoreBossDamage(CloudCall& call, AbyssCrackBoard& board, const MasterAbyssCrack& season,
                     const MasterAbyssCrackBossLevel& level, int64_t damage, const Dict& seed) {
  const Ref<UserInfo> user = call.user();
  const Ref<AbyssCrackRankRecord> ranked = board.RecordOf(*user);
  const int64_t oldScore = ranked->HighestScore;
  const double ratio = 1 + kLevelRatio * (level.Level - 1);
  const int64_t score = static_cast<int64_t>(RoundHalfAway(static_cast<double>(damage) * ratio));
  Ref<AbyssCrackMaxDamageRecord> best = MaxDamageOf(*ranked, level.Level);
  if (damage > 0) {
    if (!best) {
      best = New<AbyssCrackMaxDamageRecord>();
      best->BossLevel = level.Level;
      ranked->MaxDamages.Add(best);
    }
    best->MaxDamage = std::max(best->MaxDamage, damage);
    const bool better = score > oldScore || ranked->LastRecordedDate == DateTime();
    if (better) {
      ranked->HighestScore = std::max(score, oldScore);
      ranked->IsBossRecord = true;
      ranked->BossLevel = level.Level;
      ranked->DungeonIdx = FloorsOf(season).FindIndex([&](const auto& row) { return row->IsBoss; });
      ranked->LastRecordedDate = call.now;
    }
    board.Keep(*user, ranked, better ? std::optional<Dict>(seed) : std::nullopt);
  }
  call.reply.Set("BossScore", ToText(damage));
  call.reply.Set("ScoreRatio", ratio);
  call.reply.Set("Score", ToText(score));
  call.reply.Set("OldScore", ToText(oldScore));
}

}  // namespace

// The tokens of the season before, by mail, at the new season's first opening.
CLOUD_FUNCTION(ClaimAbyssCrackSavedToken) {
  JoinAbyssCrack(call);
  const Ref<AbyssCrackInfo> record = call.user()->CurAbyssCrack;
  call.Require(record->GetMasterData() != nullptr && call.now <= record->EndDate, "Already_End_Event");
  record->IsOpen = true;
  if (record->SavedToken <= 0) return;
  const auto mail = New<UserMail>();
  mail->Title = "MAIL_ABYSSCRACK_SAVED_TOKEN_TITLE";
  mail->Msg = "MAIL_ABYSSCRACK_SAVED_TOKEN_MSG";
  mail->Rewards = {New<GeneralReward>("AbyssToken", record->SavedToken)};
  MailBox(call.service, call.user()->objectId).Deliver(*mail);
  record->SavedToken = 0;
}

CLOUD_FUNCTION(AbyssCrackDungeonStart) {
  const Ref<MasterAbyssCrack> season = ClimbableSeason(call);
  const int dungeonID = call.params.Int("DungeonID");
  OpenFloorIndex(call, *season, dungeonID, /*boss=*/false);
  const int deck = call.params.Index("BattleSettingIndex", call.user()->BattleSetting.Count());
  TakeAbyssCrackEntries(call, 1);
  BattlePlan plan{.mod = kFloorMode, .modID = dungeonID, .deckIndex = deck};
  plan.seedFields.Set("IncreaseCardStatRatio", BuffOf(call, *season, deck));
  StartModeBattle(call, plan, AfterWin::NoPick);
  CountAbyssCrackQuests(*call.user(), "AbyssCrackEnter", 1, call.now);
}

CLOUD_FUNCTION(AbyssCrackDungeonEnd) {
  const FinishedBattle battle = FinishBattle(call, kFloorMode);
  const Ref<MasterAbyssCrack> season = RunningSeason(call);
  const Ref<UserInfo> user = call.user();
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  const int dungeonID = battle.started.ModID();
  const int index = FloorsOf(*season).FindIndex([&](const auto& row) { return row->ID == dungeonID; });
  call.Require(index >= 0 && index <= record->ClearHistory.Count(), "INVALID_BATTLE_INFO");
  const Ref<MasterAbyssCrackDungeon> floor = MasterTable::Instance().MasterAbyssCrackDungeon[dungeonID];

  AbyssCrackBoard board(call, season->ID);
  const Ref<AbyssCrackRankRecord> ranked = board.RecordOf(*user);
  const int64_t oldScore = ranked->HighestScore;
  const int base = kFloorBase + kFloorStep * index;
  const int turns = std::min(base / 2, kTurnPenalty * std::max(battle.end->turn, 0));
  const int64_t score = battle.won ? base - turns : 0;
  List<Value> clearRewards;
  List<Value> firstClearRewards;
  if (battle.won) {
    // A floor's record is its fewest turns.
    const int taken = std::max(battle.end->turn, 0);
    if (index == record->ClearHistory.Count()) {
      record->ClearHistory.Add(taken);
      firstClearRewards = Pay(call, floor->FirstClearRewards);
    } else {
      record->ClearHistory[index] = std::min(record->ClearHistory[index], taken);
    }
    clearRewards = PayListed(call, floor->ClearRewards);
    CountAbyssCrackQuests(*user, "AbyssCrackClear", 1, call.now);
    if (score > oldScore || ranked->LastRecordedDate == DateTime()) {
      ranked->HighestScore = std::max(score, oldScore);
      ranked->DungeonIdx = index;
      ranked->IsBossRecord = false;
      ranked->BossLevel = 0;
      ranked->LastRecordedDate = call.now;
      board.Keep(*user, ranked, battle.started.seed);
    }
  }
  call.reply.Set("Win", battle.won);
  call.reply.Set("BaseScore", battle.won ? base : 0);
  call.reply.Set("TurnScore", battle.won ? turns : 0);
  call.reply.Set("ScoreRatio", 1.0);
  call.reply.Set("Score", ToText(score));
  call.reply.Set("OldScore", ToText(oldScore));
  call.reply.Set("ClearRewards", clearRewards);
  if (!firstClearRewards.Empty()) call.reply.Set("FirstClearRewards", firstClearRewards);
  SetRecordReply(call, board);
}

// Fighting another level than the one whose boss stands gives that boss up.
CLOUD_FUNCTION(AbyssCrackBossDungeonStart) {
  const Ref<MasterAbyssCrack> season = ClimbableSeason(call);
  const int dungeonID = call.params.Int("DungeonID");
  OpenFloorIndex(call, *season, dungeonID, /*boss=*/true);
  const Ref<MasterAbyssCrackBossLevel> level = BossLevelOf(call, call.params.Int("BossLevel"));
  const int deck = call.params.Index("BattleSettingIndex", call.user()->BattleSetting.Count());
  const int64_t full = FullHealth(*season, *level);
  call.Require(full > 0, "INVALID_DUNGEON");
  const Ref<AbyssCrackInfo> record = call.user()->CurAbyssCrack;
  TakeAbyssCrackEntries(call, 1);
  const int64_t health = StandingHealth(*record, *level, full);
  record->RemainBossLV = level->Level;
  record->RemainBossHP = health;

  BattlePlan plan{.mod = kBossMode, .modID = dungeonID, .deckIndex = deck};
  plan.SetBoss(season->BossID, level->HealthDelta, level->AttackDelta, health);
  plan.battleInfo.Set("SubID", ToText(level->Level));
  plan.seedFields.Set("SubID", ToText(level->Level));
  plan.seedFields.Set("IncreaseCardStatRatio", BuffOf(call, *season, deck));
  StartModeBattle(call, plan, AfterWin::NoPick);
  CountAbyssCrackQuests(*call.user(), "AbyssCrackEnter", 1, call.now);
}

// The replay says how deep the wounds go: they stand, or the boss falls and the level is cleared.
CLOUD_FUNCTION(AbyssCrackBossDungeonEnd) {
  const FinishedBattle battle = FinishBattle(call, kBossMode);
  const Ref<MasterAbyssCrack> season = RunningSeason(call);
  const Ref<UserInfo> user = call.user();
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  const int levelNumber = Text::TryParseInt(battle.started.seed["SubID"].ToString()).value_or(-1);
  const Ref<MasterAbyssCrackBossLevel> level =
      FindRow(MasterTable::Instance().MasterAbyssCrackBossLevel,
              [&](const MasterAbyssCrackBossLevel& row) { return row.Level == levelNumber; });
  call.Require(level != nullptr, "INVALID_BATTLE_INFO");
  const int64_t full = FullHealth(*season, *level);
  const int64_t before = StandingHealth(*record, *level, full);
  GameMaster replay(battle.origin);
  replay.battleStatus = battle.end;
  const int64_t damage = std::clamp<int64_t>(replay.GetTotalDamage(), 0, before);
  const bool killed = battle.won || damage >= before;

  List<Value> clearRewards;
  List<Value> firstClearRewards;
  if (killed) {
    KillBoss(call, *level, clearRewards, firstClearRewards, /*listed=*/true);
    record->RemainBossLV = -1;
    record->RemainBossHP = 0;
    CountAbyssCrackQuests(*user, "AbyssCrackBossKill", 1, call.now);
  } else {
    record->RemainBossLV = level->Level;
    record->RemainBossHP = std::max<int64_t>(before - damage, 1);
  }
  CountAbyssCrackQuests(*user, "AbyssCrackBossDamage", damage, call.now);

  AbyssCrackBoard board(call, season->ID);
  ScoreBossDamage(call, board, *season, *level, damage, battle.started.seed);
  call.reply.Set("ClearRewards", clearRewards);
  if (!firstClearRewards.Empty()) call.reply.Set("FirstClearRewards", firstClearRewards);
  SetRecordReply(call, board);
}

// Blows without a battle: each entry deals the level's best damage that a replayed battle showed; a boss brought down
// pays as in battle, and the next one starts whole.
CLOUD_FUNCTION(DamageAbyssCrackBoss) {
  const Ref<MasterAbyssCrack> season = ClimbableSeason(call);
  const Ref<UserInfo> user = call.user();
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  const Ref<MasterAbyssCrackBossLevel> level = BossLevelOf(call, call.params.Int("BossLevel"));
  call.params.Index("BattleSettingIndex", user->BattleSetting.Count());
  // As many as the entries left allow; the entries are taken before the first blow.
  const int count = call.params.Int("DamageCnt");
  if (count < 1) Parameters::Refuse("DamageCnt", "a count of entries");
  const AbyssCrackBoard board(call, season->ID);
  const Ref<AbyssCrackMaxDamageRecord> best = MaxDamageOf(*board.RecordOf(*user), level->Level);
  call.Require(best && best->MaxDamage > 0, "TOAST_DAMAGE_ABYSSBOSS");
  TakeAbyssCrackEntries(call, count);

  const int64_t full = FullHealth(*season, *level);
  call.Require(full > 0, "INVALID_DUNGEON");
  const int64_t before = StandingHealth(*record, *level, full);
  int64_t health = before;
  int kills = 0;
  List<Value> rewards;
  List<Value> firstClearRewards;
  for (int blow = 0; blow < count; ++blow) {
    health -= best->MaxDamage;
    if (health > 0) continue;
    ++kills;
    KillBoss(call, *level, rewards, firstClearRewards, /*listed=*/false);
    health = blow + 1 < count ? full : 0;
  }
  record->RemainBossLV = health > 0 ? level->Level : -1;
  record->RemainBossHP = std::max<int64_t>(health, 0);
  CountAbyssCrackQuests(*user, "AbyssCrackBossDamage", best->MaxDamage * count, call.now);
  CountAbyssCrackQuests(*user, "AbyssCrackBossKill", kills, call.now);
  call.reply.Set("MaxBossHP", full);
  call.reply.Set("OldBossHP", before);
  call.reply.Set("NewBossHP", std::max<int64_t>(health, 0));
  call.reply.Set("ClearCount", kills);
  if (!rewards.Empty()) call.reply.Set("Rewards", rewards);
  if (!firstClearRewards.Empty()) call.reply.Set("FirstClearRewards", firstClearRewards);
}

// The shop stays open until the season's end. A page opens when the limited items of the one before are sold out.
CLOUD_FUNCTION(BuyAbyssCrackShopItem) {
  const Ref<MasterAbyssCrack> season = RunningSeason(call);
  const Ref<UserInfo> user = call.user();
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  const int index = call.params.Index("ItemIdx", season->Shop.Count());
  const int count = call.params.Int("BuyCount");
  if (count < 1 || count > kMostPerPurchase) Parameters::Refuse("BuyCount", "a count to buy");
  const Ref<EventShopItemBase> item = season->Shop[index];
  call.Require(!season->IsLockedItem(record, item), "SHOP_ITEM_LOCKED");
  if (item->SellCount >= 0 && season->RemainSellCnt(record, item) < count) {
    call.reply.Set("Result", "KINGDOM_SHOP_SOLDOUT");
    return;
  }
  const int64_t price = static_cast<int64_t>(item->CurrencyAmount) * count;
  call.Require(price >= 0 && price <= std::numeric_limits<int>::max(), "SHORTAGE_" + Text::ToUpper(item->CurrencyType));
  if (item->CurrencyType == "AbyssToken") {
    call.Require(record->Token >= price, "SHORTAGE_ABYSSTOKEN");
    record->Token -= static_cast<int>(price);
  } else {
    Charge(call, item->CurrencyType, static_cast<int>(price));
  }
  while (record->ShopHistory.Count() <= index) record->ShopHistory.Add(0);
  record->ShopHistory[index] += count;
  List<Value> rewards;
  for (int bought = 0; bought < count; ++bought) {
    rewards.AddRange(GrantEach(call, GeneralReward(item->ProductType, item->ProductValue)));
  }
  call.reply.Set("Result", "OK");
  call.reply.Set("Rewards", rewards);
}

// The leaders of the running season, the caller's rank and how many are ranked.
CLOUD_FUNCTION(GetAbyssCrackRankInfo) {
  JoinAbyssCrack(call);
  const Ref<MasterAbyssCrack> season = RunningAbyssCrack(call.now);
  call.Require(season != nullptr, "Already_End_Event");
  const AbyssCrackBoard board(call, season->ID);
  call.reply.Set("TopRankUserInfos", board.Leaders());
  call.reply.Set(
      "MyRank",
      ToText(board.ranking.Find(call.user()->objectId) ? board.ranking.RankOf(call.user()->objectId) : kUnranked));
  call.reply.Set("TotalRecordCnt", std::max(board.ranking.Count(), 1));
}

// One record with the battle that set it, for its deck.
CLOUD_FUNCTION(GetAbyssCrackDetailRecord) {
  const std::optional<RankEntry> entry = AbyssCrackBoard::FindRecord(call, call.params.Text("RecordID", 128));
  call.Require(entry.has_value() && entry->record.Contains("BattleSeed"), "RECORD_NOT_FOUND");
  Dict detail = AbyssCrackBoard::Shown(*entry);
  detail.Set("BattleSeed", entry->record.GetOr("BattleSeed"));
  call.reply.Set("DetailRecord", detail);
}

CLOUD_FUNCTION(ReqAbyssCrackQuestReward) {
  JoinAbyssCrack(call);
  const Ref<UserInfo> user = call.user();
  const int id = call.params.Int("QuestID");
  const Ref<AbyssCrackQuestInfo> quest =
      user->CurAbyssCrackQuests.Find([&](const auto& candidate) { return candidate->MasterAbyssCrackQuestID == id; });
  if (!quest) Parameters::Refuse("QuestID", "a quest of the season");
  call.Require(!quest->IsRewarded, "ALREADY_TAKEN");
  call.Require(quest->IsFinished(), "ABYSSCRACK_QUEST_NOT_FINISHED");
  quest->IsRewarded = true;
  call.reply.Set("Rewards", Grant(call, quest->GetMasterAbyssCrackQuest()->Rewards.Where(
                                            [](const Ref<GeneralReward>& reward) { return bool(reward); })));
}

// The season's rank pays once, after the ranks have been counted and before the season ends.
CLOUD_FUNCTION(ReqAbyssCrackRankReward) {
  const Ref<MasterAbyssCrack> season = RunningSeason(call);
  const Ref<UserInfo> user = call.user();
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  call.Require(record->GetCalcEndDate() < call.now, "ABYSSCRACK_RANK_CALCULATING");
  AbyssCrackBoard board(call, season->ID);
  std::optional<RankEntry> entry = board.ranking.Find(user->objectId);
  call.Require(entry.has_value(), "NO_SEASON_RECORD");
  call.Require(!entry->record.GetOr("RewardTaken", false).To<bool>(), "ALREADY_TAKEN");
  const Ref<AbyssCrackRankRecord> ranked = board.RecordOf(*user);
  const int total = board.ranking.Count();
  auto brackets = MasterTable::Instance().MasterAbyssCrackRankReward.Where(
      [](const Ref<MasterAbyssCrackRankReward>& row) { return row && row->Enabled; });
  SortBands(brackets);
  const Ref<MasterAbyssCrackRankReward> bracket =
      brackets.Find([&](const auto& row) { return row->IsTargetReward(ranked, total); });
  call.Require(bracket != nullptr, "NO_RANK_REWARD");
  entry->record.Set("RewardTaken", true);
  board.ranking.Put(user->objectId, entry->keys, entry->record);
  call.reply.Set("Rewards", Grant(call, bracket->PaidRewards()));
  user->LastAbyssCrackRecord = board.RecordOf(*user);
}
