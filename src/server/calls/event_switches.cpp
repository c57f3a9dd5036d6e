/*
 * Joins the events that the rules host reports with those that operators switch on in the admin
 * data. SwitchedOnEvents matches each switch in force to the event rows of its set and returns
 * altered copies; RunningEvents adds those that are open to the caller.
 */
#include "server/calls/event_switches.h"

#include "core/record_copy.h"
#include "data/master/enchant_event.h"
#include "data/master/master_table.h"
#include "data/master/rules_host.h"
#include "server/calls/cloud_call.h"
#include "server/game_service.h"

List<Ref<EnchantEvent>> SwitchedOnEvents(const Value& switches, DateTime now) {
  List<Ref<EnchantEvent>> events;
  for (const Ref<EventSwitch>& eventSwitch : switches.AsList().Select(Util::RecordFrom<EventSwitch>)) {
    const bool inForce = eventSwitch->Activated && eventSwitch->StartDate.ToServerTime() < now &&
                         now < eventSwitch->EndDate.ToServerTime();
    if (!inForce) continue;
    for (const Ref<EnchantEvent>& row : MasterTable::Instance().EnchantEvent) {
      if (row->SetID != eventSwitch->SetID) continue;
      // The row belongs to the shared master data, so the switch's window and parameter are
      // written to a copy.
      const Ref<EnchantEvent> event = New<EnchantEvent>(*row);
      event->BeginDate = eventSwitch->StartDate;
      event->EndDate = eventSwitch->EndDate;
      event->Param2 = eventSwitch->Param;
      events.Add(event);
    }
  }
  return events;
}

List<Ref<EnchantEvent>> RunningEvents(CloudCall& call) {
  List<Ref<EnchantEvent>> events = RulesHost::Get().GetCurrEvent();
  // Without an "AdminEvent" entry the list is empty and the host's events stand alone.
  const Value switches = call.service.ReadSettings("admin_data.json").GetOr("AdminEvent", List<Value>());
  for (const Ref<EnchantEvent>& event : SwitchedOnEvents(switches, call.now)) {
    if (event->IsOpen(call.now, call.user())) events.Add(event);
  }
  return events;
}
