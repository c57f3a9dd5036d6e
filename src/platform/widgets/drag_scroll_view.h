#pragma once

#include "platform/widgets/input.h"

class ScrollView;

// Passes the drags of the thing it sits on to a scroll view, so that an item that catches the pointer still scrolls
// the list it stands in.
class UIDragScrollView : public Component, public PointerListener {
 public:
  Handle<ScrollView> scrollView;  // [optional]

  bool TakesDrag(Vec2 direction) override { return IsEnabled() && scrollView; }
  void OnDragStart() override;
  void OnDrag(Vec2 delta) override;
  void OnDragEnd() override;
};
