#include "server/calls/cloud_call.h"

namespace {

[[noreturn]] void RefuseForLackOfGuilds(CloudCall& call) {
  NotYet("guilds on the server", Asked::InBackground);
  call.Refuse("NOT_AVAILABLE_YET");
}

}  // namespace

CLOUD_FUNCTION(FinishGuildQuest) { RefuseForLackOfGuilds(call); }
CLOUD_FUNCTION(ClaimGuildBattleSeasonReward) { RefuseForLackOfGuilds(call); }
