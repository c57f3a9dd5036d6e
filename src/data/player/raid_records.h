#pragma once

#include "data/player/user_base.h"

// How often one player's card was picked in a raid.
struct UserRaidPlayCount : Object {
  std::string ID;
  int Count = 0;
};

// A summoned boss, whose health all who fight it share. Players are named by their object ids.
struct UserRaid : Object {
  std::string objectId;
  DateTime createdAt;
  std::string OwnerNickname;
  std::string OwnerObjectID;
  int OwnerLevel = 0;
  int RaidSeasonID = 0;
  int MonsterID = 0;
  int RaidLevel = 0;
  int Stamina = 0;
  double MaxHP = 0;
  double CurrentHP = 0;
  List<std::string> PlayedUsers;
  List<std::string> GlobalPlayedUsers;
  List<std::string> RewardTakenUsers;
  DateTime GlobalOpenDate;  // when it opens to everybody; the zero date is never
  DateTime EndDate;         // of the fighting
  DateTime RealEndDate;     // rewards can be claimed from here on
  List<Ref<UserRaidPlayCount>> PickUsers;
  std::string OriginalOwnerObjectID;
  bool OpenToFriends = true;
  bool SupportedStamina = false;  // the summoner's free battle is used
};

// One player's standing in one raid.
struct UserRaidRecord : CCClonable {
  std::string objectId;
  std::string RaidObjectID;
  std::string GameUserObjectID;
  std::string Nickname;
  int Level = 0;
  int PlayCount = 0;
  int RepresentCardID = 0;
  int RepresentCardSkinID = 0;
  int UserTitleID = 0;
  double AccDamage = 0;
  double MaxDamage = 0;
  bool RewardTaken = false;
  bool RepresentCardIsTr = false;
  DateTime AccDamageTime;
};

// A cached raid. It is stale until its details have been applied once.
struct RaidDetailInfo : CCClonable {
  Ref<UserRaid> raidInfo = New<UserRaid>();
  List<Ref<UserRaidRecord>> records;
  float timeStamp = std::numeric_limits<float>::lowest();
};

// The friends of a raid's owner.
struct RaidUserFriendList : Object {
  std::string gameUserObjectID;
  std::string nickname;
  List<Ref<UserBase>> friendList;
  float timeStamp = std::numeric_limits<float>::lowest();
};
