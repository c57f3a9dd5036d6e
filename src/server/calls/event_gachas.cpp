/*
 * Gives the player at most one event summon a call and notes which occurrences were given.
 * HandOutEventGacha stops while a held summon still runs, walks the running events in their order,
 * skips those already noted, and makes a record of the first whose parameters SummonOf accepts.
 * The record on the user and the note on the call are set together, since the note is what
 * prevents a second gift.
 */
#include "server/calls/event_gachas.h"

#include "base/log.h"
#include "core/record_copy.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_table.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/event_switches.h"

namespace {

constexpr const char* kHandedOutNote = "EventGachasHandedOut";  // the occurrences given, by "event@begin"
// Has to stay above the number of occurrences that can run at once: one whose note was dropped
// while it still ran would be handed out again.
constexpr int kOccurrencesKept = 12;

struct EventSummon {
  Ref<CardGachaShop> shop;
  List<int> pulls;
  int days = 0;
};

// What the event's parameters describe, or nothing for an event that names no gacha, no day or a pull below zero.
std::optional<EventSummon> SummonOf(const EnchantEvent& event) {
  const Value shopId = event.Param.GetOr("GachaShopID");
  const Value pulls = event.Param.GetOr("GachaCount");
  if (!shopId.IsInteger() || !pulls.IsList() || pulls.AsList().Empty()) return std::nullopt;
  EventSummon summon;
  summon.shop = FindByID(MasterTable::Instance().CardGachaShop, shopId.To<int>());
  if (!summon.shop) return std::nullopt;
  for (const Value& count : pulls.AsList()) {
    if (!count.IsInteger() || count.To<int>() < 0) return std::nullopt;
    summon.pulls.Add(count.To<int>());
  }
  const Value days = event.Param.GetOr("Days");
  // Pulls of [10, 10, 20] without a whole number for "Days" last three days.
  summon.days = days.IsInteger() ? days.To<int>() : summon.pulls.Count();
  if (summon.days < 1) return std::nullopt;
  return summon;
}

bool StillRuns(const Ref<UserEventGacha>& held, DateTime now) {
  return held && held->Enabled && now < held->EndDate.ToServerTime();
}

}  // namespace

void HandOutEventGacha(CloudCall& call) {
  UserInfo& user = *call.user();
  if (StillRuns(user.EventGacha, call.now)) return;
  List<Value> handedOut =
      call.notes().GetOr(kHandedOutNote).IsList() ? call.notes()[kHandedOutNote].AsList() : List<Value>();
  for (const Ref<EnchantEvent>& event : RunningEvents(call)) {
    if (event->Action != "EventGacha") continue;
    // Joins the event's id with the begin of its present occurrence, so later calls build the same
    // key and skip it, while a new begin makes a new key.
    const std::string occurrence = Format("{0}@{1}", event->ID, event->GetRealBeginDate(call.now).ToServerTime().ticks);
    if (handedOut.Contains(Value(occurrence))) continue;
    const std::optional<EventSummon> summon = SummonOf(*event);
    if (!summon) {
      // Nothing is noted for such an event, so each later call that reaches it logs it again; the
      // events after it still get their chance.
      Log::Error("The event summon of event {0} names no card gacha, no day or a pull below zero", event->ID);
      continue;
    }
    const auto record = New<UserEventGacha>();
    record->Enabled = true;
    // A copy, so that the player's record does not share the master data's row.
    record->GachaInfo = Util::DeepCopy(summon->shop);
    record->GachaCount = summon->pulls;
    record->UseCount = 0;
    record->StartDate = ServerDateTime::FromServerTime(call.now.Date());  // its days turn with the server's
    // With three days, a summon handed out on the 5th at 18:00 starts on the 5th at midnight and
    // ends as the 8th begins; the day already in progress counts as the first.
    record->EndDate = ServerDateTime::FromServerTime(call.now.Date().AddDays(summon->days));
    user.EventGacha = record;
    handedOut.Add(Value(occurrence));
    while (handedOut.Count() > kOccurrencesKept) handedOut.RemoveAt(0);
    call.notes().Set(kHandedOutNote, handedOut);
    return;
  }
}
