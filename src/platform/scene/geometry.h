#pragma once

#include "base/base.h"

// Space is left-handed: x to the right, y up, z away from the viewer. Angles are degrees.

// A rotation. Euler angles turn about z first, then x, then y; positive z is counter-clockwise on screen.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static Quat FromEuler(Vec3 degrees);
  static Quat FromAxisAngle(Vec3 axis, float degrees);
  // Turns +z onto `forward`, with +y as close to `up` as it can be.
  static Quat LookAlong(Vec3 forward, Vec3 up = {0, 1, 0});
  // Along the shorter arc; `t` may leave 0..1.
  static Quat Slerp(Quat from, Quat to, float t);
  // Blended component by component towards the nearer sign of `to`, then made whole again: a cheaper Slerp whose
  // pace along the arc is not even. `t` is held to 0..1.
  static Quat Lerp(Quat from, Quat to, float t);
  // The smallest turn that takes one rotation to the other, in degrees (0..180).
  static float Angle(Quat a, Quat b);

  Vec3 ToEuler() const;  // each angle in [0, 360)
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const;

  Quat operator*(Quat first) const;
  Vec3 operator*(Vec3 vector) const;
  bool operator==(const Quat&) const = default;
};

// A transform or projection, stored column by column as OpenGL takes it.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  // Scales, then rotates, then moves.
  static Mat4 Compose(Vec3 position, Quat rotation, Vec3 scale);
  // Both look along +z and map [near_z, far_z] to the clip range [-1, 1].
  static Mat4 Orthographic(float half_width, float half_height, float near_z, float far_z);
  static Mat4 Perspective(float vertical_fov, float aspect, float near_z, float far_z);

  Vec3 Column(int index) const { return {m[index * 4], m[index * 4 + 1], m[index * 4 + 2]}; }
  Vec3 Direction(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }
  Vec3 Point(Vec3 p) const { return Direction(p) + Column(3); }
  // Point() with the perspective division.
  Vec3 Project(Vec3 point) const;
  // A matrix that flattens space has no inverse: the result then maps everything to the origin.
  Mat4 Inverse() const;

  Mat4 operator*(const Mat4& first) const;
  bool operator==(const Mat4&) const = default;
};

// An upright rectangle; (x, y) is its lower left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  static Rect FromEdges(float left, float bottom, float right, float top) {
    return {left, bottom, right - left, top - bottom};
  }

  float Left() const { return x; }
  float Right() const { return x + width; }
  float Bottom() const { return y; }
  float Top() const { return y + height; }
  Vec2 Center() const { return {x + width / 2, y + height / 2}; }
  Vec2 Size() const { return {width, height}; }
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= Right() && p.y >= y && p.y <= Top(); }
  bool Overlaps(const Rect& other) const { return !Intersection(other).IsEmpty(); }
  Rect Intersection(const Rect& other) const;
  Rect Union(const Rect& other) const;
  Rect Grown(float dx, float dy) const { return {x - dx, y - dy, width + 2 * dx, height + 2 * dy}; }
  bool operator==(const Rect&) const = default;
};

// A half-line in world space; `direction` has length 1.
struct Ray {
  Vec3 origin;
  Vec3 direction{0, 0, 1};

  Vec3 At(float distance) const { return origin + direction * distance; }
};
