#include "server/calls/event_switches.h"

#include "core/record_copy.h"
#include "data/master/enchant_event.h"
#include "data/master/master_table.h"

List<Ref<EnchantEvent>> SwitchedOnEvents(const Value& switches, DateTime now) {
  List<Ref<EnchantEvent>> events;
  for (const Ref<EventSwitch>& eventSwitch : switches.AsList().Select(Util::RecordFrom<EventSwitch>)) {
    const bool inForce = eventSwitch->Activated && eventSwitch->StartDate.ToServerTime() < now &&
                         now < eventSwitch->EndDate.ToServerTime();
    if (!inForce) continue;
    for (const Ref<EnchantEvent>& row : MasterTable::Instance().EnchantEvent) {
      if (row->SetID != eventSwitch->SetID) continue;
      const Ref<EnchantEvent> event = New<EnchantEvent>(*row);
      event->BeginDate = eventSwitch->StartDate;
      event->EndDate = eventSwitch->EndDate;
      event->Param2 = eventSwitch->Param;
      events.Add(event);
    }
  }
  return events;
}
