#pragma once

#include "base/base.h"

struct GeneralReward;

namespace ClientUtil {

// The name on one line; `withCount` adds the amount for the kinds that have one.
std::string GetRewardName(const Ref<GeneralReward>& reward, bool withCount = false);
std::string GetRewardName(const std::string& rewardType, int rewardValue, bool withCount = false, int extra = 0);

// A whole list as one text, equal rewards merged.
std::string GetRewardsInfoStr(const List<Ref<GeneralReward>>& rewards, bool makeNewLine = false);

std::string GetRewardInfoBoxTooltip(const Ref<GeneralReward>& rewardInfoBox, const List<Ref<GeneralReward>>& rewards);

// The toast for a battle reply's "GuildSkillRewards": maps of "Name" and reward kinds with their amounts.
std::string GetGuildSkillRewardText(const List<Dict>& rewards);

}  // namespace ClientUtil
