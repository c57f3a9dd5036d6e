/*
 * Cuts patches to the filled share of a widget's rectangle before they go to the draw list. A full
 * amount passes them on whole, a straight direction cuts them to a smaller rectangle, and a radial
 * one cuts them by lines through the centre of the whole. An amount of 0 draws nothing.
 */
#include "platform/widgets/filled_area.h"

#include <numbers>

namespace {

std::vector<Vec2> Corners(const Rect& rect) {
  return {{rect.Left(), rect.Bottom()},
          {rect.Left(), rect.Top()},
          {rect.Right(), rect.Top()},
          {rect.Right(), rect.Bottom()}};
}

// The part of a convex polygon on the side of the line through `origin` that `normal` points to.
std::vector<Vec2> CutAlong(const std::vector<Vec2>& polygon, Vec2 origin, Vec2 normal) {
  std::vector<Vec2> kept;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vec2 from = polygon[i];
    const Vec2 to = polygon[(i + 1) % polygon.size()];
    const float from_side = Dot(from - origin, normal);
    const float to_side = Dot(to - origin, normal);
    if (from_side >= 0) kept.push_back(from);
    // Opposite signs mean that this edge crosses the line: sides of 3 and -1 cut it at 3 / 4 of
    // its length.
    if (from_side * to_side < 0) kept.push_back(Lerp(from, to, from_side / (from_side - to_side)));
  }
  return kept;
}

}  // namespace

Rect FilledArea::Part(const Rect& whole, FillDirection direction, float amount) {
  const Vec2 size = whole.Size() * Clamp01(amount);
  switch (direction) {
    case FillDirection::LeftToRight: return {whole.x, whole.y, size.x, whole.height};
    case FillDirection::RightToLeft: return {whole.Right() - size.x, whole.y, size.x, whole.height};
    case FillDirection::BottomToTop: return {whole.x, whole.y, whole.width, size.y};
    case FillDirection::TopToBottom: return {whole.x, whole.Top() - size.y, whole.width, size.y};
    default: return whole;
  }
}

void FilledArea::Add(const Patch& patch, const Brush& brush) const {
  if (amount_ >= 1) return list_.Add(patch, brush);
  if (!IsRadial(direction_)) {
    const Rect part = patch.rect.Intersection(Part(whole_, direction_, amount_));
    if (!part.IsEmpty()) list_.Add(patch, brush, Corners(part));
    return;
  }
  // A sector from twelve o'clock, in halves so that each piece is convex.
  const float turn = direction_ == FillDirection::Clockwise ? 1 : -1;
  // Points to the side that lies ahead of the hand at this share of the turn. Clockwise, 0 gives
  // (1, 0), the right half, and 0.25 gives (0, -1), the lower half.
  const auto forward = [turn](float share) {
    const float angle = share * 2 * std::numbers::pi_v<float>;
    return Vec2{turn * std::cos(angle), -std::sin(angle)};
  };
  for (float from : {0.0f, 0.5f}) {
    if (amount_ <= from) break;
    const std::vector<Vec2> half = CutAlong(Corners(patch.rect), whole_.Center(), forward(from));
    // Clockwise at 0.75, the first piece is the right half and the second the lower left quarter.
    list_.Add(patch, brush, CutAlong(half, whole_.Center(), -forward(std::min(amount_, from + 0.5f))));
  }
}
