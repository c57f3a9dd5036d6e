/*
 * Puts the first reward's value into the name, so Rewards must not be empty.
 */
#include "data/master/master_attendance.h"

#include "data/master/general_reward.h"
#include "data/master/record_helpers.h"

std::string AttendanceReward::GetName() const { return FormatLocal(Name, Rewards[0]->RewardValue); }
