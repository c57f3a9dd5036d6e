/*
 * Fills a welcome gift's name with the value of its first reward.
 */
#include "data/master/master_user_level.h"

#include "data/master/general_reward.h"
#include "data/master/record_helpers.h"

// Reward needs at least one entry.
std::string MasterNewUserPresent::GetName() const { return FormatLocal(Name, Reward[0]->RewardValue); }
