#pragma once

#include "platform/render/draw_list.h"
#include "platform/widgets/sprite.h"

// Draws patches of a widget's rectangle, cut to the part of it that is filled.
class FilledArea {
 public:
  FilledArea(DrawList& list, const Rect& whole, FillDirection direction, float amount)
      : list_(list), whole_(whole), direction_(direction), amount_(amount) {}

  static bool IsRadial(FillDirection direction) { return direction >= FillDirection::Clockwise; }
  // The filled part, for a straight direction.
  static Rect Part(const Rect& whole, FillDirection direction, float amount);

  void Add(const Patch& patch, const Brush& brush) const;

 private:
  DrawList& list_;
  Rect whole_;
  FillDirection direction_;
  float amount_;
};
