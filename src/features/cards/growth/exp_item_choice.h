#pragma once

#include "base/base.h"

struct CardExpItemInfo;

// A working copy of one item box: the kind, how many are chosen and how many are held.
struct ItemSelectInfo {
  Ref<CardExpItemInfo> info;
  int useCount = 0;
  int maxCount = 0;  // the units held
  int Exp() const;
};

// What the player chose to feed a card out of their experience items: one row per kind, in the order of the tables.
// The enchant page and the breakthrough level-up page share it; each gives the most that its card can still take.
struct ExpItemChoice {
  List<ItemSelectInfo> rows;
  int maxExp = 0;

  int TotalExp() const;
  List<int> UseCounts() const;  // every row's count, zeros too, as the server is sent them
  void RemoveAll();

  // After a change by hand: when the total passes the most, whole surplus units go from the rows before the last
  // chosen row, which itself is never cut. Gives the total that is left.
  int RemoveOverflow();
  // Fills the rows in order, each up to what is held, until the most is reached; the unit that passes it takes the
  // surplus from the rows before it.
  void AutoSelect();

  // The gold price of `ratio` a point, on what the card can take.
  int Price(double ratio) const;
  // The surplus that comes back, in whole units of the first kind.
  int ReturnedExp() const;
  bool Under() const { return TotalExp() < maxExp; }

  // The overflow rule on working rows: walks from the first chosen row up to `target`, which it leaves alone.
  static int RemoveOverlowItem(int totalExp, int maxExp, List<ItemSelectInfo>& rows, int targetItem);
};
