/*
 * Lends heroes from the friend-card events of the master data. Records and Borrow both start from
 * Lending, which filters by the player's open content, the event's window and the card's state,
 * and both build the card with CardOf, so a hero is borrowed at the strength at which it is
 * listed.
 */
#include "server/calls/event_friends.h"

#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "data/master/master_social_event.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/players/player_records.h"

namespace EventFriends {

namespace {

constexpr const char* kTitle = "EVENT_FRIEND_TITLE";

std::string IdOf(const FriendCardEvent& event) { return std::string(kPrefix) + std::to_string(event.ID); }

// Only a hero that the game may lend: one of the master data that is in play and of no wild kind.
bool Lends(const FriendCardEvent& event, DateTime now) {
  const Ref<MasterCard> card = MasterTable::Instance().MasterCard.GetOr(event.MasterCardID);
  // The begin is included and the end excluded, so of two events that meet at one instant only the
  // later one lends at that instant.
  return event.Enabled && card && card->Enabled && !card->IsWildCard() && event.BeginDate.ToServerTime() <= now &&
         now < event.EndDate.ToServerTime();
}

}  // namespace

// Tests the prefix alone; whether such an event exists and lends now is found out in Borrow.
bool Names(std::string_view friendId) { return friendId.starts_with(kPrefix); }

List<Ref<FriendCardEvent>> Lending(CloudCall& call) {
  if (!call.user()->CheckOpen("FriendCardEvent")) return {};
  return MasterTable::Instance().FriendCardEvent.Where(
      [&](const Ref<FriendCardEvent>& event) { return event && Lends(*event, call.now); });
}

Ref<CardInfo> CardOf(const FriendCardEvent& event) {
  const auto card = New<CardInfo>();
  card->ID = -1;
  // The same text that Borrow compares, so the object id of a listed card can be sent back as the
  // friend's id.
  card->objectId = IdOf(event);
  card->MasterCardID = event.MasterCardID;
  card->Grade = event.Grade;
  card->Level = event.Level;
  card->SkillLevel1 = event.SkillLevel1;
  card->SkillLevel2 = event.SkillLevel2;
  card->UpdateBasicInfo(card->RepresentTRSlotIdx, false);
  return card;
}

List<Value> Records(CloudCall& call) {
  return Lending(call).Select([](const Ref<FriendCardEvent>& event) {
    Dict record = PlayerRecords::FullForm(*CardOf(*event));
    record.Set("EventTitle", kTitle);
    return Value(std::move(record));
  });
}

Ref<CardInfo> Borrow(CloudCall& call, const std::string& friendId) {
  // The search covers only the events that lend at this call, so an id taken from an earlier list
  // is refused once its event has ended.
  const Ref<FriendCardEvent> event =
      Lending(call).Find([&](const Ref<FriendCardEvent>& running) { return IdOf(*running) == friendId; });
  call.Require(bool(event), "INVALID_FRIEND_CARD");
  return CardOf(*event);
}

}  // namespace EventFriends
