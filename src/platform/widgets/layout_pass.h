#pragma once

#include "platform/scene/engine.h"

// Settles anchors and containers, once a frame before drawing.
class LayoutPass : public EngineSystem {
 public:
  void AfterLateFrame() override;

  // The node and all below it, inside the rectangle `around`.
  static void Run(const Node& node, const Rect& around, Search search);
  // The rectangle that a widget on this node is anchored to, after settling the anchors of all widgets above it.
  static Rect SettleAbove(const Node& node);

 private:
  static void RunChildren(const Node& node, const Rect& around, Search search);
};
