#pragma once

#include "base/base.h"

// A ranked season: a play week from Monday 00:00 on the server clock, then a closing week in which the server settles
// ranks and rewards. Game and server work it out from the clock and the first season's date alone.
struct PvPSeasonInfo : Object {
  DateTime BeginDate;  // the first instant of the play week
  DateTime EndDate;    // the end of the play week, excluded
  int Season = -1;     // from 0 at the first season; -1 before it

  // The season of the week of `now`, on the server clock.
  static Ref<PvPSeasonInfo> At(DateTime now);

  DateTime GetRealEndDate() const;  // the settlement is done and rewards can be claimed
  DateTime GetNextSeasonStartDate() const;
  bool IsDuaringSeason() const;  // by the server clock
};

enum class PvPSeasonState { None, DuringSeason, Calculating, WaitNextSeason, Invalid };

// Half-open: each state holds from its start up to the next one's.
PvPSeasonState SeasonStateAt(const PvPSeasonInfo& season, DateTime now);
