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

// How much stamina the player's request on the news feed has gathered. A player who has asked for none has a post
// that holds nothing; the server keeps no posts yet, so any other id is refused.
CLOUD_FUNCTION(GetStaminaPostProgress) {
  const std::string post = call.params.Text("StaminaPostId");
  call.Require(post == call.user()->StaminaPostId, "INVALID_STAMINA_POST");
  if (!post.empty()) {
    NotYet("stamina posts on the server", Asked::InBackground);
    call.Refuse("NOT_AVAILABLE_YET");
  }
  call.reply.Set("Max", 0);
  call.reply.Set("Cur", 0);
}
