#pragma once

#include "core/server_date_time.h"

class CloudCall;
struct EnchantEvent;

// An operators' switch of the file of admin data, as the game reads it too: for its window it turns on the master
// data's events of one set.
struct EventSwitch : Object {
  bool Activated = false;
  int SetID = 0;
  double Param = 0;          // the switched-on events' Param2
  ServerDateTime StartDate;  // both ends are excluded
  ServerDateTime EndDate;
};

// Copies of the master data's events that the switches in force at `now` turn on, with the switch's window.
List<Ref<EnchantEvent>> SwitchedOnEvents(const Value& switches, DateTime now);

// The events that run for the caller now: the master data's, with those that the operators switch on.
List<Ref<EnchantEvent>> RunningEvents(CloudCall& call);
