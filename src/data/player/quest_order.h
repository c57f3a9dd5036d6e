#pragma once

#include "base/base.h"

struct UserQuestInfo;

// The order of the diary: finished quests first, then by kind, progress and reward.
void SortQuestList(List<Ref<UserQuestInfo>>& quests, int memberships);
int GetQuestTypeScore(const std::string& type, int neededMemberships, int memberships);
int GetRewardTypeScore(const std::string& rewardType, int rewardValue);
