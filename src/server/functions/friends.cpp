#include "battle/model/card_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/event_friends.h"
#include "server/calls/wallet.h"
#include "server/players/player_store.h"

namespace {

constexpr int kSuggestedPlayers = 20;
constexpr int kReusePrice = 1;

// `ranking` is a field of the profile. Players who have not chosen a name yet are not shown.
List<Value> TopPlayers(CloudCall& call, const char* ranking) {
  const List<Dict> rows = call.database().Query(R"(
      SELECT players.id FROM players JOIN accounts ON accounts.id = players.account_id
      WHERE players.id != ? AND NOT banned AND profile ->> 'Nickname' != ''
      ORDER BY profile ->> ? DESC LIMIT ?)",
                                                call.user()->objectId, ranking, kSuggestedPlayers);
  return rows.Select([&](const Dict& row) { return Value(call.players().PublicProfile(row["id"].AsText())); });
}

}  // namespace

CLOUD_FUNCTION(FetchRecommendedFriendsInfo) {
  call.reply.Set("RecommendedFriends", TopPlayers(call, "LastMailFetch"));
  call.reply.Set("GoodFriends", TopPlayers(call, "Level"));
  call.reply.Set("EventFriends", EventFriends::Records(call));
  const Dict ownCard = PlayerRecords::ShortForm(*call.user()->GetCardInfo(call.user()->RepresentCardID));
  call.reply.Set("MyFriendInfo", Dict{{"RepresentCardObject", ownCard}});
}

// Ends the cool-down of a helper whose card was borrowed.
CLOUD_FUNCTION(ReuseFriend) {
  const Value friendId = call.params.Text("FriendInfoID");
  const int ended =
      call.user()->LastFriendUsedTime.RemoveAll([&](const List<Value>& use) { return use.GetOr(0) == friendId; });
  call.Require(ended > 0, "FRIEND_NOT_IN_COOLTIME");
  if (!call.params.Bool("IsAd")) Charge(call, "Cash", kReusePrice);
}
