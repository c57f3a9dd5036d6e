#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct MasterMonster;
struct RankReward;

// The phase of a rank event: before it opens or after its claims, while it runs, while the server settles the ranks,
// and while the rewards can be claimed.
enum class ERankViewState { Ready, Start, Calc, End };

// A season of the rank mode.
struct MasterRank : MasterData {
  std::string Effect;
  std::string Type;
  std::string ReplayTarget;
  double HealthDelta = 0;
  double AttackDelta = 0;
  StageList Stage;
  bool OldSchool = false;
  int TurnLimit = 0;
  ServerDateTime OpenTime;
  ServerDateTime CloseTime;
  int EnterGold = 0;
  int EnterCash = 0;
  int EnterFriendPoint = 0;
  int RankColorInfoID = 0;
  List<Ref<RankReward>> RewardInfo;  // in ascending rank

  Ref<RankReward> GetRewardInfo(int rank) const;  // nothing when there are no brackets
  List<Ref<MasterMonster>> GetMonsterList() const;
  // Each boundary belongs to the later phase; the claim window counts from CloseTime, not from the end of Calc.
  ERankViewState GetRankViewState(DateTime now) const;
  // Open from OpenTime up to the end of the claim window, both ends included.
  bool IsWithinWindow(DateTime now) const;
  // The event's number within its series, from 1.
  int NumberInSeries() const;
  // The running event: the last open one in table order.
  static Ref<MasterRank> FindOpen(DateTime now);
  // The next one to open, when none runs.
  static Ref<MasterRank> FindNext(DateTime now);
};
