/*
 * Fetches the players that the server proposes and turns each reply into three lists: event cards,
 * recommended helpers and good friends. FetchRecommendedFriendsInfo limits how often it asks;
 * ApplyReply refills the lists and then announces the update on RadioStation. Cards read from the
 * replies pass through MakeBorrowed, which replaces their ID and works out their values.
 */
#include "features/online/friends/friend_manager.h"

#include <limits>

#include "battle/model/card_info.h"
#include "core/client_util.h"
#include "core/radio_station.h"
#include "core/util.h"
#include "data/client/game_server_client.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/master_card.h"
#include "data/player/user_info.h"
#include "ui/framework/app_services.h"

namespace {

constexpr int kStarterCards = 27;

void MakeBorrowed(CardInfo& card) {
  card.ID = -1;
  card.UpdateBasicInfo(card.RepresentTRSlotIdx, false);
}

Ref<UserBase> ReadEventFriend(const Value& record) {
  const Ref<CardInfo> card = Util::RecordFrom<CardInfo>(record);
  MakeBorrowed(*card);
  // The overrides come after MakeBorrowed, so that UpdateBasicInfo cannot put other values over
  // them.
  if (!card->JobOverride.empty()) card->job = Util::StringToEnum<Job>(card->JobOverride);
  if (!card->AtbOverride.empty()) card->atb = Util::StringToEnum<CardAttribute>(card->AtbOverride);

  const Ref<UserBase> player = New<UserBase>();
  // The card's own objectId stands in as the player's, and IsEvent later finds the lent card by
  // it.
  player->objectId = card->objectId;
  player->RepresentCard = card;
  player->EventTitle = record.Get("EventTitle").ToString();
  return player;
}

}  // namespace

FriendInfo::FriendInfo() : RepresentCardObject(New<CardInfo>()) {}

Ref<UserBase> FriendManager::ReadPlayer(const Value& record) {
  const Ref<UserBase> player = Util::RecordFrom<UserBase>(record);
  if (const Ref<CardInfo>& card = player->RepresentCard) MakeBorrowed(*card);
  return player;
}

void FriendManager::FetchRecommendedFriendsInfo() {
  const double now = FrameClock::RealNow();
  // After a request at 1000 seconds, a call at 2800 still returns (1000 >= 1000) and one at 2801
  // asks again. The first call has no earlier time and goes through.
  if (lastFriendInfoReqTime && *lastFriendInfoReqTime >= now - kRefreshSeconds) return;
  lastFriendInfoReqTime = now;
  GameServerClient& client = GameServerClient::Instance();
  if (client.initialized()) client.FetchRecommendedFriendsInfo([](bool, Dict& reply) { Instance().ApplyReply(reply); });
}

void FriendManager::ApplyReply(const Dict& reply) {
  // Event cards are cleared even when the reply has none, while the other two lists keep their
  // content if their key is missing.
  EventFriend->Clear();
  if (const Value* records = reply.Find("EventFriends"))
    EventFriend->AddRange(records->AsList().Select(ReadEventFriend));
  // Has to come before GoodFriends, because Rebuild leaves out of that list anyone who is already
  // in recommendInfos.
  if (const Value* records = reply.Find("RecommendedFriends")) Rebuild(recommendInfos, records->AsList());
  if (const Value* records = reply.Find("GoodFriends")) {
    Rebuild(goodFriends, records->AsList());
    for (const Ref<UserBase>& player : goodFriends) TakeTopRank(*player);
  }
  if (friendInfo->RepresentCardObject->GetMasterCard()->IsWildCard()) ReplaceWildRepresentCard();
  RadioStation::FriendInfoUpdated();
}

void FriendManager::Rebuild(List<Ref<UserBase>>& players, const List<Value>& records) {
  players.Clear();
  for (const Value& record : records) {
    // A proposed player's card that comes without a level stands at level 1 before its values are worked out.
    const Ref<UserBase> player = Util::RecordFrom<UserBase>(record);
    if (const Ref<CardInfo>& card = player->RepresentCard) {
      if (card->level() < 1) card->SetLevel(1);
      MakeBorrowed(*card);
    }
    // While recommendInfos itself is being filled, this test also drops a player whom the reply
    // lists twice.
    const bool known =
        AppServices::CurrentUser()->IsFriend(player->objectId) ||
        recommendInfos.Any([&](const Ref<UserBase>& other) { return other->objectId == player->objectId; });
    if (!known && player->RepresentCard && !player->RepresentCard->GetMasterCard()->IsWildCard()) players.Add(player);
  }
}

// The ranking that the game last fetched knows the season's leaders better than the server's record of the player.
void FriendManager::TakeTopRank(UserBase& player) {
  const int place = PvPPage::PvPTopInfos.FindIndex(
      [&](const Ref<PvPRankRecord>& record) { return record->Owner == player.objectId; });
  if (place < 0) return;
  if (!player.LastPvPSeasonRecord) player.LastPvPSeasonRecord = New<PvPRankRecord>();
  // Places count from 0 and ranks from 1, so the first entry gives rank 1.
  player.LastPvPSeasonRecord->Rank = place + 1;
}

// A wild card cannot be lent to others. The draw runs from 0 to 1 with both ends, so the last number comes only when
// it is exactly 1.
void FriendManager::ReplaceWildRepresentCard() {
  AppServices::Get().Toast(ClientUtil::GetLocalStr("WILD_CARD_LEADER_SELECTED"));
  const double draw = Util::RandomInt() / static_cast<double>(std::numeric_limits<int>::max());
  // A draw of 0.5 gives 13.5, which is rounded down to 13.
  GameServerClient::Instance().SetRepresentCard(FloorToInt(draw * kStarterCards));
}

bool FriendManager::IsEvent(const std::string& objId) const {
  return EventFriend->Any([&](const Ref<UserBase>& player) { return player->objectId == objId; });
}
