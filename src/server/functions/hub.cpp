#include "server/calls/cloud_call.h"
#include "server/game_service.h"
#include "server/players/player_store.h"

// Read at every call, so that operators need no restart. Everything is sent every time: the game judges a switch only
// as it arrives.
CLOUD_FUNCTION(FetchAdminDataV2) {
  const Dict data = call.service.ReadSettings("admin_data.json");
  for (const char* kind : {"NoticeInGame", "AdminEvent"}) call.reply.Set(kind, data.GetOr(kind, List<Value>()));
}

CLOUD_FUNCTION(FetchMyFriends) {
  const auto ids = call.notes().GetOr("Friends", List<Value>()).To<List<std::string>>();
  const auto living = ids.Where([&](const std::string& id) { return call.players().Exists(id); });
  call.reply.Set("FriendList",
                 living.Select([&](const std::string& id) { return Value(call.players().PublicProfile(id)); }));
}
