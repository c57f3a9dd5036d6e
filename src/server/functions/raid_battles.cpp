#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "core/util.h"
#include "data/master/const_value.h"
#include "data/master/master_raid.h"
#include "data/master/master_raid_pass.h"
#include "data/master/master_trial_tower.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mode_battle.h"
#include "server/calls/raid_pass_season.h"
#include "server/calls/raid_rules.h"
#include "server/calls/raid_store.h"
#include "server/calls/ranked_profile.h"
#include "server/calls/rankings.h"
#include "server/calls/social_graph.h"
#include "server/calls/wallet.h"
#include "server/players/player_store.h"

// A raid battle takes from the boss what the server's replay of it dealt. The battles of a season make its rankings:
// every player's hardest hit on each boss.

namespace {

constexpr const char* kMode = "Raid";

const MasterTable& Tables() { return MasterTable::Instance(); }

using RaidRules::AddLevel;
using RaidRules::DetailReply;
using RaidRules::LevelRow;
using RaidRules::SetAll;

bool MayFight(CloudCall& call, const UserRaid& raid) {
  const std::string me = call.user()->objectId;
  if (raid.IsSummoner(me) || raid.PlayedUsers.Contains(me)) return true;
  if (raid.OpenToFriends && SocialGraph(call).AreFriends(me, raid.OwnerObjectID)) return true;
  return raid.IsGlobalOpened(call.now) && raid.GlobalPlayedUsers.Count() < MasterTable::Const()->MaxGlobalRaidPlayer;
}

// ---- Rankings of a season: every player's hardest hit on each boss.

using RaidRules::BoardName;
using RaidRules::RankType;
using RaidRules::ShownRank;

Dict RankingReply(CloudCall& call, int season, int bossID) {
  const Ranking board(call, BoardName(season, bossID));
  const List<RankEntry> top = board.Top(TrialTowerTopCount());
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

// The battle in the fighter's record of the raid: its damage added up, and the battle itself kept when it is the
// fighter's hardest hit there.
void AddBattle(CloudCall& call, UserRaidRecord& record, int64_t damage, const Dict& seed) {
  const Ref<UserInfo> user = call.user();
  record.Nickname = user->Nickname;
  record.Level = user->Level;
  record.PlayCount += 1;
  record.AccDamage += static_cast<double>(damage);
  record.AccDamageTime = call.now;
  if (static_cast<double>(damage) > record.MaxDamage || record.PlayCount == 1) {
    record.MaxDamage = static_cast<double>(damage);
    record.MaxDamageTime = call.now;
    record.UserAction = call.params.All()["UserActions"].ToString();
    record.MasterTableStamp = MasterTable::Instance().TimeStamp.value_or("");
    record.GMVersion = GameMaster::GMVersion;
    record.BattleSeed = Util::RecordFrom<BattleSeed>(Value(seed));
    record.OriginStatus = "null";
  }
}

// The damage taken from the boss, and the fighter counted among its fighters.
void TakeFromBoss(CloudCall& call, UserRaid& raid, int64_t damage) {
  const Ref<UserInfo> user = call.user();
  if (!raid.PlayedUsers.Contains(user->objectId)) raid.PlayedUsers.Add(user->objectId);
  const bool stranger =
      !raid.IsSummoner(user->objectId) && !SocialGraph(call).AreFriends(user->objectId, raid.OwnerObjectID);
  if (raid.IsGlobalOpened(call.now) && stranger && !raid.GlobalPlayedUsers.Contains(user->objectId)) {
    raid.GlobalPlayedUsers.Add(user->objectId);
  }
  raid.CurrentHP -= static_cast<double>(damage);
  if (raid.CurrentHP <= 0) {
    // The last blow: the fighting ends now for everyone, and nothing is left to settle.
    raid.EndDate = raid.RealEndDate = call.now;
    const Ref<UserInfo> owner = raid.OwnerObjectID == user->objectId ? user : call.OtherUser(raid.OwnerObjectID);
    AddLevel(owner->RaidClearHistory, raid.MonsterID, raid.RaidLevel);
    if (owner == user) call.reply.Set("OwnerClearHistory", user->RaidClearHistory);
  }
}

// The season's side of a battle: the fighter's best in its ranking, the ranking in the reply, and the raid pass's
// points.
void AnswerSeason(CloudCall& call, const UserRaid& raid, int64_t damage, const UserRaidRecord& record) {
  RecordSeasonBest(call, raid, damage, record);
  if (FindByID(Tables().MasterRaidSeason, raid.RaidSeasonID)) {
    call.reply.Set("RankMasterID", raid.RaidSeasonID);
    call.reply.Set("RankType", RankType(raid.MonsterID));
    SetAll(call.reply, RankingReply(call, raid.RaidSeasonID, raid.MonsterID));
  }
  JoinRunningRaidPass(call);
  if (const int points = PassPoints(call, raid, damage); points > 0) {
    call.reply.Set("RaidPassAddScore", points);
    call.reply.Set("RaidPassMonsterID", raid.MonsterID);
  }
}

}  // namespace

CLOUD_FUNCTION(RaidStart) {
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

  BattlePlan plan{.mod = kMode, .deckIndex = deck, .makeEngine = MakeRaidEngine, .readsDeckOnly = true};
  plan.battleInfo.Set("ModID", raid->objectId);
  plan.battleInfo.Set("RaidLevel", raid->RaidLevel);
  plan.SetBoss(raid->MonsterID, level->HealthDelta, level->AttackDelta,
               static_cast<int64_t>(std::ceil(raid->CurrentHP)));
  plan.seedFields.Set("ModID", raid->objectId);
  if (!borrowed.Empty()) plan.seedFields.Set("AdditionalCards", borrowed);
  plan.notes.Set("RaidObjectID", raid->objectId);
  plan.notes.Set("Stamina", price);
  StartModeBattle(call, plan, AfterWin::NoPick);
}

// Every raid battle ends as a win: what counts is the damage that the server's replay shows. A battle that reaches the
// server after the fighting has ended takes nothing and gets its stamina back.
CLOUD_FUNCTION(RaidEnd) {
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
  // The end pays nothing: the raid's prizes are claimed from its page. So its answer carries no list of rewards.
  if (!raid->IsRunning(call.now)) {
    AddCurrency(*user, "Stamina", paid);
    call.reply.Set("UsedStamina", 0);
    SetAll(call.reply, DetailReply(store, *raid, user->objectId));
    return;
  }

  Ref<UserRaidRecord> record = store.RecordOf(raidId, user->objectId);
  if (!record) record = store.NewRecord(raidId);
  const double lastMax = record->MaxDamage;
  AddBattle(call, *record, damage, battle.started.seed);
  store.SaveRecord(*record);
  TakeFromBoss(call, *raid, damage);
  store.Save(*raid);

  AddUserExp(*user, paid);
  call.reply.Set("UsedStamina", paid);
  call.reply.Set("PlayCount", record->PlayCount);
  call.reply.Set("MaxDamage", static_cast<int64_t>(record->MaxDamage));
  call.reply.Set("AccDamage", static_cast<int64_t>(record->AccDamage));
  call.reply.Set("LastMaxDamage", static_cast<int64_t>(lastMax));
  SetAll(call.reply, DetailReply(store, *raid, user->objectId));

  AnswerSeason(call, *raid, damage, *record);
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

CLOUD_FUNCTION(GetRaidRankInfo) {
  const Ref<MasterRaidSeason> season = FindByID(Tables().MasterRaidSeason, call.params.Int("Season"));
  call.Require(season != nullptr, "NOT_RAID_SEASON");
  RaidRules::TellClosedSeasons(call);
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
