#include "core/util.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/rules_host.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/raid_pass_season.h"
#include "server/calls/raid_rules.h"
#include "server/calls/raid_store.h"
#include "server/calls/social_graph.h"
#include "server/calls/wallet.h"
#include "server/players/player_store.h"

// Raids: a boss that one player summons and everyone it is opened to fights. Its health is the server's: each battle
// takes from it what the server's replay of that battle dealt, and the battle that takes the last of it ends the
// fighting for all. The rewards of a defeated boss are paid by damage rank, each fighter's once.

namespace {

constexpr int kSettleMinutes = 10;  // after a raid ran out of time, for the battles still being fought
constexpr int kGlobalListed = 20;   // raids of strangers that the list offers at most

using RaidRules::AddLevel;
using RaidRules::DetailReply;
using RaidRules::GemOf;
using RaidRules::LevelRow;
using RaidRules::OpenTheDay;
using RaidRules::SetAll;

const MasterTable& Tables() { return MasterTable::Instance(); }

// The server sends small tables as maps from an id in decimal to a number.
int NumberUnder(const Dict& table, int id) { return Util::ConvertToInt(table.GetOr(std::to_string(id))); }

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

int64_t BossHealth(const MasterMonster& boss, const MasterRaid& level) {
  return static_cast<int64_t>(std::ceil(boss.HPPerLevel * level.HealthDelta));
}

Dict ClearInfo(const UserInfo& user) {
  return {{"UserObjectID", user.objectId},
          {"RaidClearHistory", user.RaidClearHistory},
          {"RaidClearRewardHistory", user.RaidClearRewardHistory}};
}

// A new raid, or a raid summoned again, runs from now: it opens to everybody when the last stretch of its time
// begins, unless it is for its summoner and their friends alone.
void SetDates(UserRaid& raid, DateTime now, bool solo) {
  const Ref<ConstValue> values = MasterTable::Const();
  raid.EndDate = now.AddMinutes(values->RaidBossM);
  raid.RealEndDate = raid.EndDate.AddMinutes(kSettleMinutes);
  raid.GlobalOpenDate = solo ? DateTime() : raid.EndDate.AddMinutes(-values->TurnToGlobalRaidRemainM);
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

CLOUD_FUNCTION(SummonRaidBoss) {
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
}

// Anyone who fought a raid that ran out of time with its boss alive may summon it again once, as its new summoner.
CLOUD_FUNCTION(ReSummonRaidBoss) {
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

// A level of a boss opens once the level below it is cleared, and pays for opening once.
CLOUD_FUNCTION(ClaimRaidLevelOpenReward) {
  const Ref<UserInfo> user = call.user();
  const int bossID = call.params.Int("MasterMonsterID");
  const int levelNumber = call.params.Int("Level");
  const Ref<MasterRaid> level = LevelRow(levelNumber);
  const Ref<MasterMonster> boss = FindByID(Tables().MasterMonster, bossID);
  call.Require(level && boss && levelNumber >= 2, "TOAST_NOT_OPEN_BOSS");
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
  call.reply.Set("Rewards", rewards);
}
