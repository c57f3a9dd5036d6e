/*
 * Zeroes the ad recharge count when TurnTheDay reports a new day, and otherwise leaves it alone.
 */
#include "server/calls/stamina_ads.h"

#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/server_day.h"

void RenewStaminaAdRecharges(CloudCall& call) {
  if (TurnTheDay(call.notes(), "StaminaAdDay", call.now)) call.user()->StaminaRechargeByAdCount = 0;
}
