#pragma once

#include "base/base.h"

// Hands out rectangles of a square page, in rows of similar height. Space comes back only all at once.
class ShelfPacker {
 public:
  struct Spot {
    int x = 0;
    int y = 0;
  };

  explicit ShelfPacker(int size) : size_(size) {}

  // Empty when the page has no room.
  std::optional<Spot> Place(int width, int height) {
    if (width > size_) return std::nullopt;
    Shelf* best = nullptr;
    for (Shelf& shelf : shelves_) {
      const bool suits = shelf.height >= height && shelf.height <= height * 3 / 2 + 2 && shelf.used + width <= size_;
      if (suits && (!best || shelf.height < best->height)) best = &shelf;
    }
    if (!best) {
      const int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
      if (top + height > size_) return std::nullopt;
      best = &shelves_.emplace_back(Shelf{top, height, 0});
    }
    best->used += width;
    return Spot{best->used - width, best->y};
  }

  void Clear() { shelves_.clear(); }

 private:
  struct Shelf {
    int y = 0;
    int height = 0;
    int used = 0;
  };

  int size_;
  std::vector<Shelf> shelves_;
};
