#pragma once

#include "base/base.h"

// Hands out rectangles of a page by the skyline of what it holds: each goes where its top stays lowest, leftmost among
// equals, resting on the highest of the rectangles beneath it. Pictures of many heights fill a page closely, where rows
// of like heights leave the rest of each row empty. Space comes back only all at once.
class SkylinePacker {
 public:
  struct Spot {
    int x = 0;
    int y = 0;
  };

  SkylinePacker(int width, int rows) : width_(width), rows_(rows), skyline_{{0, 0, width}} {}

  // Empty when the page has no room.
  std::optional<Spot> Place(int width, int height) {
    if (width <= 0 || height <= 0 || width > width_ || height > rows_) return std::nullopt;
    size_t best = skyline_.size();
    int bestY = 0;
    for (size_t first = 0; first < skyline_.size() && skyline_[first].x + width <= width_; ++first) {
      int y = 0;
      for (size_t under = first; under < skyline_.size() && skyline_[under].x < skyline_[first].x + width; ++under) {
        y = std::max(y, skyline_[under].y);
      }
      if (y + height > rows_) continue;
      if (best == skyline_.size() || y + height < bestY + height) best = first, bestY = y;
    }
    if (best == skyline_.size()) return std::nullopt;
    const Spot spot{skyline_[best].x, bestY};
    Raise(best, width, bestY + height);
    return spot;
  }

 private:
  struct Step {
    int x = 0;
    int y = 0;  // the top of what lies there
    int width = 0;
  };

  // The skyline over the new rectangle, from the step it starts at, is its top.
  void Raise(size_t first, int width, int top) {
    const int left = skyline_[first].x;
    const int right = left + width;
    size_t last = first;
    while (last < skyline_.size() && skyline_[last].x + skyline_[last].width <= right) ++last;
    // The step that the rectangle ends within keeps what lies beyond it.
    if (last < skyline_.size() && skyline_[last].x < right) {
      skyline_[last].width -= right - skyline_[last].x;
      skyline_[last].x = right;
    }
    skyline_.erase(skyline_.begin() + static_cast<ptrdiff_t>(first), skyline_.begin() + static_cast<ptrdiff_t>(last));
    skyline_.insert(skyline_.begin() + static_cast<ptrdiff_t>(first), Step{left, top, width});
    // Neighbours of one height are one step.
    for (size_t i = first == 0 ? 0 : first - 1; i + 1 < skyline_.size() && i <= first + 1;) {
      if (skyline_[i].y == skyline_[i + 1].y) {
        skyline_[i].width += skyline_[i + 1].width;
        skyline_.erase(skyline_.begin() + static_cast<ptrdiff_t>(i + 1));
      } else {
        ++i;
      }
    }
  }

  int width_;
  int rows_;
  std::vector<Step> skyline_;  // left to right, covering the page's width
};
