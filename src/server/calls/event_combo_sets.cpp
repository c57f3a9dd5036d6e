/*
 * Turns running events into entries of the player's list of activated sets. Each event with the
 * combo-set action is checked against the live list, where its set may still be open, then against
 * a copy taken beforehand for the set it has to follow, and only then gets an entry that ends with
 * the event's occurrence.
 */
#include "server/calls/event_combo_sets.h"

#include "data/master/enchant_event.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/event_switches.h"

namespace {

using SetEntries = List<Ref<EventSetIDInfo>>;

bool IsRunning(const SetEntries& entries, int setID, DateTime now) {
  return entries.Any([&](const auto& entry) { return entry->SetID == setID && entry->EndDate.ToServerTime() > now; });
}

// A set that follows another opens once that one has ended, and "StartDelay" days after.
bool FollowsAnEndedSet(const EnchantEvent& event, const SetEntries& entries, DateTime now) {
  const Value required = event.Param.GetOr("RequireEndedEventSet");
  if (required.IsNone()) return true;
  // A delay that is absent or no number counts as 0. With a delay of 2, a set that ended on the
  // 10th at noon lets its follower open from the 12th at noon.
  const int delay = Text::TryParseInt(event.Param.GetOr("StartDelay").ToString()).value_or(0);
  return entries.Any([&](const auto& entry) {
    // Ids are compared as text, so the parameter may be a number or a string. The end is also
    // tested without the delay, so that a negative delay cannot open the follower early.
    return Value(entry->SetID).ToString() == required.ToString() && entry->EndDate.ToServerTime() <= now &&
           entry->EndDate.ToServerTime().AddDays(delay) <= now;
  });
}

}  // namespace

void OpenEventComboSets(CloudCall& call) {
  SetEntries& entries = call.user()->ActivatedEventSetID;
  const SetEntries before = entries;
  for (const Ref<EnchantEvent>& event : RunningEvents(call)) {
    const int setID = static_cast<int>(event->Param2);
    if (event->Action != "EventComboSet" || IsRunning(entries, setID, call.now)) continue;
    if (!FollowsAnEndedSet(*event, before, call.now)) continue;
    // The ended entry goes first, so the set has one entry after the new one is added.
    entries.RemoveAll([&](const auto& entry) { return entry->SetID == setID; });
    const Ref<EventSetIDInfo> opened = New<EventSetIDInfo>();
    opened->SetID = setID;
    opened->EndDate = event->GetRealEndDate(call.now);
    entries.Add(opened);
  }
}
