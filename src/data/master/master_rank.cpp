#include "data/master/master_rank.h"

#include "data/master/general_reward.h"
#include "data/master/master_monster.h"

Ref<RankReward> MasterRank::GetRewardInfo(int rank) const {
  int bracket = 0;
  while (bracket + 1 < RewardInfo.Count() && RewardInfo[bracket + 1]->Rank <= rank) ++bracket;
  return RewardInfo.GetOr(bracket);
}

List<Ref<MasterMonster>> MasterRank::GetMonsterList() const { return DistinctMonstersOfStages(Stage); }
