#pragma once

#include <compare>

#include "platform/render/drawable.h"

// A place in the one drawing order; greater is in front.
struct DrawOrder {
  static constexpr int kAbovePanels = std::numeric_limits<int>::max();

  int layer = SortingLayerRank("Default");
  int order = 0;
  int panelDepth = 0;
  int sheet = 0;  // keeps the widgets of panels that tie apart; 0 outside any panel
  int widgetDepth = 0;

  auto operator<=>(const DrawOrder&) const = default;
};

// The window of a clipping panel.
struct ClipRegion {
  const Node* node = nullptr;
  Rect rect;  // in the node's space
  Vec2 softness;
  const Texture* mask = nullptr;
  int outer = -1;  // the region around this one
};

class DrawQueue;

// What a drawable inherits from those above it.
struct DrawScope {
  DrawOrder order;
  float alpha = 1;  // of all above it: its own colour's alpha comes on top
  float shade = 1;  // multiplies red, green and blue
  bool gray = false;
  int clip = -1;               // a region of the queue
  float fade = 1;              // set by Enter: the alpha that it passes on to what is below it
  DrawQueue* queue = nullptr;  // [no-reflect]
};

// Everything that is showing, back to front. Drawing, the pointer and tools all go by it. It is good until the scene
// changes.
class DrawQueue {
 public:
  struct Item {  // [no-reflect]
    Drawable* drawable;
    const Node* node;
    DrawScope scope;
  };

  // Walks the active nodes of all scenes. What has faded out altogether is left out.
  void Collect();
  std::span<const Item> Items() const { return items_; }
  const ClipRegion& Clip(int index) const { return clips_.at(index); }

  // For Drawable::Enter.
  int AddClip(const ClipRegion& region);
  int NewSheet() { return ++sheets_; }

 private:
  void Visit(const Node& node, DrawScope scope);

  std::vector<Item> items_;
  std::vector<ClipRegion> clips_;
  int sheets_ = 0;
};
