/*
 * Tells what a player may do with a shared raid, from the raid's fields, the player and a given
 * time, and ranks the records of those who fought. Most states hang on EndDate and CurrentHP
 * together: health left before the end means the fight goes on, health left after it may allow
 * another summoning, and no health after it leaves a reward. The price of entry builds on the
 * tests for the summoner and for the global opening. Nothing here changes the raid.
 */
#include "data/player/raid_records.h"

#include "battle/model/battle_seed.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/player/player_support.h"
#include "data/player/rank_records.h"

DateTime UserRaid::Now() { return GetServerTime(); }

// An opening date at or after EndDate counts as no opening. Once true, this stays true after the
// raid has ended, so it does not tell whether the raid can still be fought.
bool UserRaid::IsGlobalOpened(DateTime now) const {
  return GlobalOpenDate != DateTime() && GlobalOpenDate <= now && GlobalOpenDate < EndDate;
}

bool UserRaid::IsSummoner(const std::string& userID) const {
  return userID == OwnerObjectID || userID == OriginalOwnerObjectID;
}

bool UserRaid::IsFriendRaid(const UserInfo& user) const { return OpenToFriends && user.IsFriend(OwnerObjectID); }

bool UserRaid::ExistReward(const std::string& userID, DateTime now) const {
  return EndDate < now && CurrentHP <= 0 && (IsSummoner(userID) || PlayedUsers.Contains(userID));
}

bool UserRaid::IsPlaying(const std::string& userID, DateTime now) const {
  return PlayedUsers.Contains(userID) && EndDate > now && CurrentHP > 0;
}

bool UserRaid::ReSummonable(DateTime now) const {
  // A filled original owner marks a raid that was already summoned again, which rules out a second
  // time.
  return EndDate < now && CurrentHP > 0 && OriginalOwnerObjectID.empty();
}

bool UserRaid::CanSupportStamina(const UserInfo& user) const {
  return IsSummoner(user.objectId) && !SupportedStamina && !user.IsClearedRaidLevel(MonsterID, RaidLevel);
}

// The order decides the price: the summoner's free battle comes before both others, even in a
// globally opened raid. After the opening the price comes from the row of the raid's level, or is
// 0 when there is no such row.
int UserRaid::GetEnterStamina(const UserInfo& user, DateTime now) const {
  if (CanSupportStamina(user)) return 0;
  if (!IsGlobalOpened(now)) return Stamina;
  const Ref<MasterRaid> level =
      FindRow(Tables().MasterRaid, [this](const MasterRaid& row) { return row.Level == RaidLevel; });
  return level ? level->GlobalOpenStamina : 0;
}

int UserRaid::GetPickRank(const std::string& userID) const {
  List<std::string> participants = PlayedUsers;
  // Both summoners take part in the ranking even if they have not fought.
  if (!participants.Contains(OwnerObjectID)) participants.Add(OwnerObjectID);
  if (!OriginalOwnerObjectID.empty() && !participants.Contains(OriginalOwnerObjectID)) {
    participants.Add(OriginalOwnerObjectID);
  }
  List<Ref<UserRaidPlayCount>> placed =
      PickUsers.Where([&](const Ref<UserRaidPlayCount>& pick) { return pick && participants.Contains(pick->ID); });
  placed.Sort([](const auto& a, const auto& b) { return a->Count > b->Count; });
  const int index = placed.FindIndex([&](const Ref<UserRaidPlayCount>& pick) { return pick->ID == userID; });
  // With counts A 5, B 9 and C 2, B is at index 0 and gets rank 1, A 2 and C 3. A player who is
  // not found has index -1 and so gets 0.
  return index + 1;
}

int UserRaid::GetPickCount(const std::string& userID) const {
  const Ref<UserRaidPlayCount> pick = PickUsers.Find([&](const auto& entry) { return entry && entry->ID == userID; });
  return pick ? pick->Count : 0;
}

TimeSpan UserRaid::RemainExpireTime(DateTime now) const { return createdAt.AddDays(kDaysKept) - now; }

std::string UserRaid::GetLevelNameString() const {
  const Ref<MasterMonster> boss = FindByID(Tables().MasterMonster, MonsterID);
  return Format("Lv.{0} {1}", RaidLevel, boss ? boss->GetName() : std::string());
}

int UserRaidRecord::DamageOrder(const UserRaidRecord& a, const UserRaidRecord& b) {
  const auto order =
      std::tie(b.AccDamage, a.PlayCount, a.AccDamageTime) <=> std::tie(a.AccDamage, b.PlayCount, b.AccDamageTime);
  return order < 0 ? -1 : order > 0;
}

int UserRaidRecord::BestHitOrder(const UserRaidRecord& a, const UserRaidRecord& b) {
  const auto order =
      std::tie(b.MaxDamage, a.PlayCount, a.MaxDamageTime) <=> std::tie(a.MaxDamage, b.PlayCount, b.MaxDamageTime);
  return order < 0 ? -1 : order > 0;
}
