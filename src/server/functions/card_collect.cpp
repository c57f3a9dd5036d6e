/*
 * Pays one step of a running event: the step is found in the event's master data by its card
 * count, checked against the steps already paid and the cards owned, then recorded and granted.
 */
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/event_switches.h"
#include "server/calls/wallet.h"

// A card-collect event lists heroes; each of its steps pays once the player owns that many of them (every copy counts).
// It runs while the event does, by the master data or the operators' switch.

namespace {

constexpr const char* kAction = "CardCollectEvent";

}  // namespace

CLOUD_FUNCTION(ReqCardCollectEventReward) {
  const int eventID = call.params.Int("EventID");
  const int cardCount = call.params.Int("CardCnt");
  const Ref<EnchantEvent> event = RunningEvents(call).Find(
      [&](const Ref<EnchantEvent>& one) { return one->ID == eventID && one->Action == kAction; });
  call.Require(event != nullptr, "Already_End_Event");
  const Value steps = event->Param.GetOr("Rewards");
  // The caller only names a card count; the reward comes from the event's own entry. A count that
  // no step has leaves this empty, which is refused below.
  const Value step = steps.IsList() ? steps.AsList().Find([&](const Value& one) {
    return one.IsMap() && one.AsMap().GetOr("CardCnt") == Value(cardCount);
  })
                                    : Value();
  call.Require(step.IsMap() && step.AsMap().GetOr("Reward").IsMap(), "INVALID_PARAMETER");

  const Ref<UserInfo> user = call.user();
  Ref<CardCollectEventInfo> record =
      user->CardCollectEventInfos.Find([&](const Ref<CardCollectEventInfo>& one) { return one->EventID == event->ID; });
  if (!record) {
    record = New<CardCollectEventInfo>();
    record->EventID = event->ID;
    user->CardCollectEventInfos.Add(record);
  }
  // Paid steps are remembered by card count, not by position, so changing a step's CardCnt during
  // an event would make it claimable again.
  call.Require(!record->RewardedSteps.Contains(cardCount), "ALREADY_REWARDED");
  const List<int> wanted = event->Param.GetOr("CardIDs", List<Value>()).To<List<int>>();
  // With CardIDs 7 and 9, two cards of 7 and one of 9 give 3.
  const int owned =
      user->allCards.Count([&](const Ref<CardInfo>& card) { return wanted.Contains(card->MasterCardID); });
  call.Require(owned >= cardCount, "NOT_ACHIEVED");
  record->RewardedSteps.Add(cardCount);
  const Ref<GeneralReward> reward = Util::RecordFrom<GeneralReward>(step["Reward"]);
  call.reply.Set("Rewards", List<Value>{Grant(call, *reward)});
}
