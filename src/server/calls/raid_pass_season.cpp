#include "server/calls/raid_pass_season.h"

#include "data/master/master_raid_pass.h"
#include "data/master/record_helpers.h"
#include "data/player/pass_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"

void JoinRunningRaidPass(CloudCall& call) {
  const Ref<RaidPassInfo> progress = call.user()->CurRaidPassInfo;
  const Ref<MasterRaidPass> held = progress->GetMasterRaidPass();
  if (held && call.now < held->EndDate.ToServerTime()) return;
  const Ref<MasterRaidPass> running = FindRow(Tables().MasterRaidPass, [&](const MasterRaidPass& row) {
    return row.Enabled && row.BeginDate.ToServerTime() <= call.now && call.now < row.EndDate.ToServerTime();
  });
  // An ended pass is let go even when none runs after it: its rewards can no longer be claimed, and a pass screen
  // that asks for the player's state at the end closes on a player without one, instead of asking again.
  if (!running && !held) return;
  if (running && held && held->ID == running->ID) return;
  progress->MasterPassID = running ? running->ID : -1;
  progress->RewardedHistory.Clear();
  progress->PassPoints = Dict();
}
