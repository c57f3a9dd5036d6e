#pragma once

#include "platform/scene/signal.h"
#include "platform/widgets/widget.h"

enum class Arrangement { Horizontal, Vertical };  // the direction in which a line fills
enum class Align { Start, Center, End, Fill };    // Start is the left or the top

// A widget that places its children, and is as large as they need on each side that is not set or stretched.
// Children anchored both ways, such as a backdrop, are left to their anchors.
class LayoutContainer : public Widget {
 public:
  bool hideInactive = true;  // inactive children take no room
  bool automatic = true;     // lays out again when children come, go or change their size
  Vec2 padding;              // inside its left and right, and its top and bottom edges
  Signal<> onReposition;

  void Reposition();                       // now
  void RepositionLater() { due_ = true; }  // before the next frame is drawn
  List<Handle<Node>> ArrangedChildren() const;
  // The room its children take, with its padding: more than its own size where they do not fit in it.
  Vec2 Extent() const { return content_; }

  void CopyFrom(const Component& original, const CopyMap& map) override;

 protected:
  struct Slot {
    Node* node;
    Vec2 position;

    bool operator==(const Slot&) const = default;
  };

  LayoutContainer() = default;
  // Gives each slot its position, from the upper left corner inside the padding, and answers the room they take.
  // `room` holds the sides that are fixed.
  virtual Vec2 Arrange(std::vector<Slot>& slots, std::optional<float> room_x, std::optional<float> room_y) = 0;
  std::optional<Vec2> ContentSize() const override { return content_; }
  bool AfterChildren() override;
  void OnDestroy() override { onReposition.Clear(); }

 private:
  bool Takes(const Node& child) const;

  std::vector<Slot> placed_;  // only compared, never followed
  Vec2 content_;
  bool due_ = true;
};

// Equal cells, each child's node on the same point of its own: the middle, unless set. A negative cell size runs the
// other way.
class Grid : public LayoutContainer {
 public:
  float cellWidth = 100;  // cell="w h" sets both
  float cellHeight = 100;
  int maxPerLine = 0;  // 0: as many as its fixed side holds, or all
  Arrangement arrangement = Arrangement::Horizontal;
  bool centerLastLine = false;
  Pivot cellPivot = Pivot::Center;  // a child with the same pivot fills its cell

  bool SetAttribute(const SceneAttribute& attribute) override;

 protected:
  Vec2 Arrange(std::vector<Slot>& slots, std::optional<float> room_x, std::optional<float> room_y) override;
};

// Children of any size, in lines of `columns`. A child measures as its own widget, or else as all widgets below it.
class Table : public LayoutContainer {
 public:
  int columns = 0;  // 0: one line
  Vec2 gap;
  Align alignX = Align::Center;  // of each child in its cell, and of all of them in spare room
  Align alignY = Align::Center;

 protected:
  Vec2 Arrange(std::vector<Slot>& slots, std::optional<float> room_x, std::optional<float> room_y) override;
};

// Side by side.
class Row : public Table {};

// One below the other.
class Column : public Table {
 public:
  Column();
};
