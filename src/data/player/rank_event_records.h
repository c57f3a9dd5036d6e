#pragma once

#include "base/base.h"

struct BattleSeed;

// One player's record in one rank event, as the server sends it. A negative score means no record.
struct FiddleRankUserInfo : Object {
  int Rank = 0;
  double Score = 0;
  std::string Nickname;
  std::string objectId;  // the record's; empty when the player has none. A replay is asked for by it
  std::string GameUserObjectID;
  int Level = 0;
  int PlayCount = 0;
  int RepresentCardID = 0;
  int RepresentCardSkinID = 0;
  int RepresentCardLevel = -1;  // the holder's card as it is; -1, its highest, in a record kept before
  int RepresentCardGrade = -1;
  int RankID = 0;
  int UserTitleID = 0;
  bool RewardTaken = false;
  bool RepresentCardIsTr = false;
  std::string UserAction;    // the recorded battle's actions, as JSON
  std::string OriginStatus;  // its start, as JSON, for a record without a seed
  std::string MasterTableStamp;
  std::string GMVersion;
  Ref<struct BattleSeed> BattleSeed;
  DateTime FreePlayedDate;

  bool HasRecord() const { return !objectId.empty() && Score >= 0; }
};

// A rank event's ranking: the leaders, the entries around the player, the record to beat and the player's own.
struct FiddleRankInfo : Object {
  int RankID = 0;
  List<Ref<FiddleRankUserInfo>> TopRanks;
  int StartRank = 0;
  int Rank = 0;
  List<Ref<FiddleRankUserInfo>> Ranks;
  Ref<FiddleRankUserInfo> TargetRank = New<FiddleRankUserInfo>();
  Ref<FiddleRankUserInfo> MyRank = New<FiddleRankUserInfo>();
  float timeStamp = -1;  // unscaled seconds of the fetch; -1 when stale

  bool Claimable() const { return !MyRank->RewardTaken; }
};

// Ranks a list anew from `startRank`: equal whole scores share a rank, but the first two entries always keep their own
// (900.9, 900.7, 900.2, 800 -> 1, 2, 2, 4), so the first place is never shared.
void ReRankByScore(List<Ref<FiddleRankUserInfo>>& entries, int startRank);
