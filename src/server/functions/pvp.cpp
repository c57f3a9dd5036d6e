#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/players/player_records.h"

// The arena run that the player is playing, if any. A player who has not built a deck for it gets no "Data".
CLOUD_FUNCTION(FetchPvPArenaInfo) {
  if (const Ref<PvPArenaDeckInfo>& run = call.user()->PvPArenaDeckInfo) {
    call.reply.Set("Data", PlayerRecords::FullForm(*run));
  }
}

// A refused match counts towards the matchmaking penalty, which runs from the latest refusal.
CLOUD_FUNCTION(IgnorePvPMatching) {
  call.user()->PvPMatchIgnoreCnt += 1;
  call.user()->LastPvPMatchIgnoreDate = call.now;
}

// The address of the room of the match that the player is in. The server holds no live matches yet.
CLOUD_FUNCTION(GetPvPBattleAddress) {
  NotYet("live matches on the server", Asked::InBackground);
  call.Refuse("NOT_AVAILABLE_YET");
}
