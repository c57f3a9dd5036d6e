#include "server/calls/cloud_call.h"

namespace {

[[noreturn]] void RefuseForLackOfGuilds(CloudCall& call) {
  NotYet("guilds on the server", Asked::InBackground);
  call.Refuse("NOT_AVAILABLE_YET");
}

}  // namespace

CLOUD_FUNCTION(FinishGuildQuest) { RefuseForLackOfGuilds(call); }
CLOUD_FUNCTION(ClaimGuildBattleSeasonReward) { RefuseForLackOfGuilds(call); }

// The server keeps no guilds yet, so nobody is a member of one. A refusal is a failed call, which the caller reads.
CLOUD_FUNCTION(LeaveGuild) {
  call.params.Text("GuildID");
  RefuseForLackOfGuilds(call);
}
