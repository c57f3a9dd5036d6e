/*
 * Looks up a card among the caller's own, turns it into a reply value, and checks a count sent by
 * the game against the current one.
 */
#include "server/calls/card_answers.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "server/calls/cloud_call.h"

// The search covers the caller's collection alone, so another player's card is refused just like
// an unknown id.
Ref<CardInfo> CardByObject(CloudCall& call) {
  const std::string id = call.params.Text("CardObjectID", 64);
  const Ref<CardInfo> card =
      call.user()->allCards.Find([&](const Ref<CardInfo>& owned) { return owned->objectId == id; });
  if (!card) Parameters::Refuse("CardObjectID", "the id of an owned card");
  return card;
}

Value CardValue(const Ref<CardInfo>& card) {
  const auto stored = New<StoredObject>();
  stored->objectId = card->objectId;
  stored->values = Util::ObjectToDic(card);
  return Value(stored);
}

void RequireSeen(CloudCall& call, std::string_view parameter, int current) {
  call.Require(call.params.Int(parameter) == current, "CARD_CHANGED");
}
