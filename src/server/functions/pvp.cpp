#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/game_service.h"
#include "server/players/player_records.h"
#include "server/rooms/room_tickets.h"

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

// Where the live rooms are, and a short-lived ticket that lets this player into them. The rooms admit no one without.
CLOUD_FUNCTION(GetPvPLobbyAddress) {
  const ServiceOptions& options = call.service.options;
  call.Require(options.roomTickets && !options.roomAddress.empty(), "ROOMS_NOT_RUNNING");
  call.reply.Set("address", options.roomAddress);
  call.reply.Set("scheme", "ws");  // on this machine's loopback only
  call.reply.Set("ticket", options.roomTickets->Issue(call.user()->objectId));
}
