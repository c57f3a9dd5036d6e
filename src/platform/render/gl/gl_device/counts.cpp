/*
 * Measures what drawing costs, as pixel area covered and as processor time. CountDrawn hands the
 * device's counts and unblended ranges to CountCovered, which projects triangles with
 * PixelOnTarget, cuts them to the boxes and adds up their areas. A DriverCall held by a device
 * method adds the time until its scope ends to the same counts.
 */
#include "platform/render/gl/gl_device.h"

#include <time.h>

namespace {

// Processor time of the calling thread alone: its sleeps and waits, and the work of other threads,
// do not count.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The area in pixels of the part of a triangle that lies inside a box of its target, sized `width` by `height`; one
// with a corner behind the eye counts nothing.
double PixelArea(const Mat4& viewProjection, std::array<Vec3, 3> corners, int width, int height, const PixelBox& box) {
  std::vector<Vec2> polygon;
  for (const Vec3& corner : corners) {
    const std::optional<Vec2> pixel = PixelOnTarget(viewProjection, corner, width, height);
    if (!pixel) return 0;
    polygon.push_back(*pixel);
  }
  // Cut by each side of the box in turn: left, bottom, right, top.
  for (int side = 0; side < 4 && !polygon.empty(); ++side) {
    const bool vertical = side % 2 == 1;
    const auto edge = static_cast<float>(std::array{box.left, box.bottom, box.right, box.top}[side]);
    // The first two sides are lower limits, the last two upper ones; a point on the edge is
    // inside.
    const auto inside = [&](Vec2 point) {
      return side < 2 ? (vertical ? point.y : point.x) >= edge : (vertical ? point.y : point.x) <= edge;
    };
    std::vector<Vec2> kept;
    for (size_t i = 0; i < polygon.size(); ++i) {
      const Vec2 from = polygon[i];
      const Vec2 to = polygon[(i + 1) % polygon.size()];
      if (inside(from)) kept.push_back(from);
      if (inside(from) == inside(to)) continue;
      const float a = vertical ? from.y : from.x;
      const float b = vertical ? to.y : to.x;
      // The two ends lie on different sides of the edge, so b - a is not zero. From -2 to 6 with
      // the edge at 0, the cut lies 2 / 8 = 0.25 of the way along.
      kept.push_back(from + (to - from) * ((edge - a) / (b - a)));
    }
    polygon = std::move(kept);
  }
  // Twice the signed area, from cross products of neighbouring corners: (0,0), (4,0), (0,2) give
  // 8, so an area of 4. The sign tells only the winding, and an empty polygon gives 0.
  double twice = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vec2 from = polygon[i];
    const Vec2 to = polygon[(i + 1) % polygon.size()];
    twice += static_cast<double>(from.x) * to.y - static_cast<double>(to.x) * from.y;
  }
  return std::abs(twice) / 2;
}

}  // namespace

std::optional<Vec2> PixelOnTarget(const Mat4& viewProjection, Vec3 point, int width, int height) {
  const float* m = viewProjection.m;
  const Vec3 p = point;
  const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Negated so that a NaN is turned away too.
  if (!(w > 1e-6f)) return std::nullopt;
  // Targets are drawn upside down, so that their first row is the top of the picture.
  const Vec2 pixel{((m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w + 1) / 2 * static_cast<float>(width),
                   (1 - (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w) / 2 * static_cast<float>(height)};
  if (!std::isfinite(pixel.x) || !std::isfinite(pixel.y)) return std::nullopt;
  return pixel;
}

void CountCovered(const DrawList& list, const Mat4& viewProjection, int width, int height,
                  std::span<const PixelBox> boxes, size_t firstIndex, DeviceCounts& counts,
                  std::span<const IndexRange> unblended) {
  const std::span<const Vertex> vertices = list.Vertices();
  const std::span<const uint32_t> indices = list.Indices();
  const PixelBox whole{0, 0, width, height};
  for (const PixelBox& box : boxes.empty() ? std::span(&whole, 1) : boxes) {
    // One walk forward is enough because Plan adds the ranges in list order; each box starts it
    // again.
    const IndexRange* range = unblended.data();
    const IndexRange* const last = range + unblended.size();
    for (size_t i = firstIndex; i + 2 < indices.size(); i += 3) {
      const Vertex& corner = vertices[indices[i]];
      const double area = PixelArea(
          viewProjection, {corner.position, vertices[indices[i + 1]].position, vertices[indices[i + 2]].position},
          width, height, box);
      counts.coveredPixels += area;
      counts.coveredByBrush.at(corner.kind) += area;
      while (range != last && range->end <= i) ++range;
      if (range != last && range->begin <= i) counts.unblendedPixels += area;
    }
  }
}

GlDevice::DriverCall::DriverCall(GlDevice& device) : device_(device) {
  // Only the outermost scope reads the clock, so a device method called within another is not
  // timed twice.
  if (device_.callDepth_++ == 0 && device_.countTime) start_ = ThreadSeconds();
}

GlDevice::DriverCall::~DriverCall() {
  --device_.callDepth_;
  if (start_ >= 0) device_.counts.driverSeconds += ThreadSeconds() - start_;
}

void GlDevice::CountDrawn(const DrawList& list, const Mat4& viewProjection, const Surface& target,
                          std::span<const PixelBox> boxes, size_t firstIndex) {
  // Send calls this inside the DriverCall of Draw or DrawKept, so this time is part of
  // driverSeconds as well.
  const double start = countTime ? ThreadSeconds() : 0;
  CountCovered(list, viewProjection, target.width_, target.height_, boxes, firstIndex, counts, unblended_);
  if (countTime) counts.countingSeconds += ThreadSeconds() - start;
}
