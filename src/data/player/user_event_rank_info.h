#pragma once

#include "data/player/rank_records.h"

// What we know of an event's ranking: its top, its size and the player's own place.
struct UserEventRankInfo : Object {
  List<Ref<UserEventRankRecord>> TopInfos;
  Ref<UserEventRankRecord> myRecord = New<UserEventRankRecord>();
  int MyRank = 0;
  int TotalRecordCnt = 0;
  int64_t TotalScore = 0;
};
