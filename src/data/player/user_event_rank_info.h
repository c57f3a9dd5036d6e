#pragma once

#include "data/player/rank_records.h"

// What we know of an event's ranking: its top, its size and the player's own place. A reply fills it; between replies
// the player's own new score is merged in, so that the list shows it at once.
struct UserEventRankInfo : Object {
  List<Ref<UserEventRankRecord>> TopInfos;
  Ref<UserEventRankRecord> myRecord = New<UserEventRankRecord>();
  int MyRank = kUnranked;
  int TotalRecordCnt = kUnranked;
  int64_t TotalScore = 0;

  // From a ranking reply ("TopRankUserInfos", "MyRank", "TotalRecordCnt", "TotalScore", "MyRankInfo") of the event or
  // mode record `masterID`. Missing keys leave their fields; the own entry is always made anew.
  void SetData(int masterID, const Dict& reply);
  // Entries of another record are dropped; the others are ranked 1, 2, 3 ... in the reply's order.
  static void SetRankList(int masterID, const List<Value>& entries, List<Ref<UserEventRankRecord>>& target);
  // Merges the own entry, after its score or MyRank changed, re-sorts and renumbers.
  void ReCalcRank(int masterID);
};
