#pragma once

#include "platform/scene/front_end.h"

// Where a node and all that it holds are seen on the screen; empty when none of it is.
inline Rect SeenPlace(FrontEnd& frontEnd, const Handle<Node>& node) {
  Rect place;
  const List<SeenWidget> widgets = frontEnd.VisibleWidgets();
  for (const SeenWidget& widget : widgets.Items())
    if (widget.node == node || widget.node->IsInside(node))
      place = place.IsEmpty() ? widget.place : place.Union(widget.place);
  return place;
}

// Where the widget on the node itself is seen, without what it holds; empty when it is not.
inline Rect OwnPlace(FrontEnd& frontEnd, const Handle<Node>& node) {
  const List<SeenWidget> widgets = frontEnd.VisibleWidgets();
  for (const SeenWidget& widget : widgets.Items())
    if (widget.node == node) return widget.place;
  return {};
}
