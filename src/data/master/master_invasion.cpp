/*
 * Looks up what belongs to one invasion in other tables: the reward rows whose GroupID matches its
 * rank or score group, filtered anew on each call, and a localized token title filled with the
 * boss's name.
 */
#include "data/master/master_invasion.h"

#include "data/master/master_monster.h"
#include "data/master/rank_reward_data.h"
#include "data/master/record_helpers.h"

List<Ref<MasterInvasionRankReward>> MasterInvasion::GetRankRewards() const {
  return RowsWhere(Tables().MasterInvasionRankReward,
                   [this](const auto& reward) { return reward.GroupID == RankRewardGroupID; });
}

List<Ref<MasterInvasionScoreReward>> MasterInvasion::GetScoreRewards() const {
  return RowsWhere(Tables().MasterInvasionScoreReward,
                   [this](const auto& reward) { return reward.GroupID == ScoreRewardGroupID; });
}

std::string MasterInvasion::GetTokenTitle() const {
  return FormatLocal("TOKEN_TITLE_FORM_INVASION", Tables().MasterMonster[BossID]->GetName());
}
