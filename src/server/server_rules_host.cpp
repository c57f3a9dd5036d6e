/*
 * Answers the rules' questions from the call that the current thread runs. Outside a call there is
 * no user, and the server clock gives the time.
 */
#include "server/server_rules_host.h"

#include "core/server_clock.h"
#include "data/master/enchant_event.h"
#include "server/calls/cloud_call.h"

Ref<UserInfo> ServerRulesHost::CurrentUser() { return call ? call->user() : nullptr; }

List<Ref<EnchantEvent>> ServerRulesHost::GetCurrEvent() {
  const Ref<UserInfo> user = CurrentUser();
  const DateTime now = call ? call->now : Util::GetServerTime();
  List<Ref<EnchantEvent>> events = MasterTable::Instance().EnchantEvent;
  if (user) events.AddRange(user->OwnEvent);
  // Drops master and personal events alike unless open at the one moment read above; the user is
  // null here when there is no player.
  events.RemoveAll([&](const Ref<EnchantEvent>& event) { return !event->IsOpen(now, user); });
  events.SortByDescending(&EnchantEvent::EndDate);
  return events;
}

std::string ServerRulesHost::GetDungeonName(const std::string&, const std::string&) {
  throw ArgumentError("the server has no display names");
}

int ServerRulesHost::SelectedOutpostHardLevel() {
  throw ArgumentError("the server does not know which hard level the player has selected");
}
