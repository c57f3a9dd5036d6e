#include "battle/model/card_info.h"
#include "data/master/const_value.h"
#include "server/calls/cloud_call.h"
#include "server/calls/event_friends.h"
#include "server/calls/helper_rest.h"
#include "server/calls/server_day.h"
#include "server/calls/wallet.h"
#include "server/players/player_store.h"

namespace {

constexpr int kSuggestedPlayers = 20;
constexpr int kReusePrice = 1;
constexpr const char* kAdReuseDayNote = "FriendReuseAdDay";
constexpr const char* kAdReusesNote = "FriendReuseAds";  // on that day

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

// Ends the cool-down of a resting helper, for 1 cash or a watched advert. The game can only say that an advert ran, so
// the server counts such reuses by the server day, up to ConstValue.FriendReuseAdCount.
CLOUD_FUNCTION(ReuseFriend) {
  const std::string friendId = call.params.Text("FriendInfoID");
  UserInfo& user = *call.user();
  const std::optional<DateTime> resting = HelperRestsUntil(user, friendId);
  call.Require(resting && call.now < *resting, "FRIEND_NOT_IN_COOLTIME");
  user.LastFriendUsedTime.RemoveAll([&](const List<Value>& use) { return use.GetOr(0) == Value(friendId); });
  if (!call.params.Bool("IsAd")) return Charge(call, "Cash", kReusePrice);
  Dict& notes = call.notes();
  if (TurnTheDay(notes, kAdReuseDayNote, call.now)) notes.Set(kAdReusesNote, 0);
  const int watched = notes.GetOr(kAdReusesNote, 0).To<int>();
  call.Require(watched < MasterTable::Const()->FriendReuseAdCount, "NO_MORE_ADS");
  notes.Set(kAdReusesNote, watched + 1);
}
