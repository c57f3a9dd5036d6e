#pragma once

#include "ui/framework/lists/centered_lists.h"

// A row that shows a number and remembers what its list did to it.
class NumberRow : public UIPopupListItem<int> {
 public:
  int order = -1;
  bool started = false;

  void OnStart() override { started = true; }
  void SetSortingOrder(int value) override { order = value; }
};
