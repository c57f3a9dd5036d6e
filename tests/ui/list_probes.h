#pragma once

#include "ui/framework/lists/centered_lists.h"
#include "ui/framework/parts/slide_panel.h"

// A row that shows a number and remembers what its list did to it.
class NumberRow : public UIPopupListItem<int> {
 public:
  int order = -1;
  bool started = false;

  void OnStart() override { started = true; }
  void SetSortingOrder(int value) override { order = value; }
};

// A side menu with nothing in it.
class BareSideMenu : public SlidePanelMenu {
 public:
  void OnMessage(const Ref<IPopup>&, EPopupMsg, const List<Value>&) override {}
};
