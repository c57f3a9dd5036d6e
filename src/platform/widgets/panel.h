#pragma once

#include "platform/widgets/widget.h"

// A sheet of widgets with its own place in the drawing order: by sorting layer, then sorting order, then `depth`, which
// for a panel is not added to anything. One inside another that sets none of the three is drawn as a part of that.
class Panel : public Widget {
 public:
  std::string sortingLayer = "Default";
  int sortingOrder = 0;
  bool clip = false;  // hides what lies outside its rectangle
  Vec2 softness;      // over this many units
  Ref<Texture> mask;  // clips by this picture's alpha
  Vec2 clipOffset;    // shifts its rectangle against its node

  bool Clips() const { return clip || mask; }
  Rect LocalRect() const override;
  // How far `bounds`, in this node's space, must move to lie inside the panel.
  Vec2 OffsetToKeepInside(const Rect& bounds) const;
  // Moves the node so that its widgets lie inside the panel; false when they already do.
  bool KeepInside(const NodeLike& content, float margin = 0) const;

  // The sorting layer and order at which its widgets are drawn: its own, or those of the panel around it when it is a
  // part of that one. What stands on it, such as a character's figure, sorts from these.
  std::pair<std::string, int> DrawnSorting() const;
  // Whether its widgets are drawn among those of the panel around it, in their place in the tree.
  bool IsPartOfOuter() const;
  // Whether it still holds the layer, order and depth it took from the panel around it when it was loaded, and so is a
  // part of that panel wherever that one goes.
  bool Borrows() const;

  bool SetAttribute(const SceneAttribute& attribute) override;
  void OnLoaded() override;
  void CopyFrom(const Component& original, const CopyMap& map) override;
  void Enter(DrawScope& scope) override;

 private:
  struct Order {
    std::string layer = "Default";
    int order = 0;
    int depth = 0;

    bool operator==(const Order&) const = default;
  };
  Order LoadedOrder() const;
  Order DrawnOrder() const;
  // Whether it is drawn as a part of a panel around it that is drawn at these.
  bool Joins(int layerRank, int order, int aroundDepth) const;

  uint8_t given_ = 0;  // which of the three the scene file set
  Order borrowed_;     // while the three equal this, it is a part of the panel around it
};

// The top of a screen's widgets: a panel as large as the screen, scaled down from design units to the world's.
class UIRoot : public Panel {
 public:
  void OnLoaded() override;

 protected:
  void OnCreate() override;
  void BeforeChildren(const Rect& around) override;
};

// Fills the part of the screen that no notch covers. It belongs directly in a full-screen widget.
class SafeArea : public Widget {
 protected:
  void BeforeChildren(const Rect& around) override;
};
