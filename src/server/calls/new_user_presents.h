#pragma once

#include "base/base.h"

class CloudCall;
struct UserInfo;

// The welcome gifts of a new player: a plan of one gift a day, given to an account made while the plan's period runs.
// The day reached moves on with each server day after a gift was taken, up to one past the plan's last day.
void GiveNewUserPresentPlan(UserInfo& user, DateTime now);
void MoveOnNewUserPresentDay(UserInfo& user, DateTime now);
