/*
 * Small value types for vectors and colours, with arithmetic and free functions that return new
 * values and leave their operands alone. Distance builds on subtraction and Length, and the vector
 * and colour forms of Lerp on the scalar rule. Comparison is exact on every component, so results
 * of different calculations may differ by rounding.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Vec2 {
  float x = 0;
  float y = 0;

  float Length() const { return std::sqrt(x * x + y * y); }
  // A vector of length 1e-5 or less gives zero instead of a division by almost nothing, so the
  // result is not sure to have length 1.
  Vec2 Normalized() const { return Length() > 1e-5f ? *this / Length() : Vec2{}; }

  Vec2 operator-() const { return {-x, -y}; }
  Vec2 operator+(Vec2 v) const { return {x + v.x, y + v.y}; }
  Vec2 operator-(Vec2 v) const { return {x - v.x, y - v.y}; }
  // Multiplies component by component; Dot gives the scalar product.
  Vec2 operator*(Vec2 v) const { return {x * v.x, y * v.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 v) { return *this = *this + v; }
  Vec2& operator-=(Vec2 v) { return *this = *this - v; }
  Vec2& operator*=(float s) { return *this = *this * s; }
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;

  static Vec3 All(float s) { return {s, s, s}; }
  // A Vec2 put at depth `z`; XY drops that again.
  static Vec3 From(Vec2 v, float z = 0) { return {v.x, v.y, z}; }
  Vec2 XY() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec3 Normalized() const { return Length() > 1e-5f ? *this / Length() : Vec3{}; }

  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 operator+(Vec3 v) const { return {x + v.x, y + v.y, z + v.z}; }
  Vec3 operator-(Vec3 v) const { return {x - v.x, y - v.y, z - v.z}; }
  Vec3 operator*(Vec3 v) const { return {x * v.x, y * v.y, z * v.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 v) { return *this = *this + v; }
  Vec3& operator-=(Vec3 v) { return *this = *this - v; }
  Vec3& operator*=(float s) { return *this = *this * s; }
  bool operator==(const Vec3&) const = default;
};

// Channels run from 0 to 1. The default is white.
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  // Red is in the high byte: 0xFFA500 gives 1, 165/255 and 0. Bits above the lowest 24 are masked
  // off, so an alpha must be passed separately.
  static constexpr Color Rgb(uint32_t rgb, float alpha = 1) {
    return {(rgb >> 16 & 255) / 255.0f, (rgb >> 8 & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
  }
  // "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a basic HTML colour name.
  static std::optional<Color> TryParse(std::string_view text);
  std::string ToHex() const;  // "RRGGBB"

  Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  // Tints, alpha included: white leaves a colour as it is, and channels within 0 to 1 stay there.
  Color operator*(Color c) const { return {r * c.r, g * c.g, b * c.b, a * c.a}; }
  bool operator==(const Color&) const = default;
};

inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order matters: swapping `a` and `b` flips the sign. X cross Y gives +Z.
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }

// `t` is not clamped.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
// Alpha is blended like the other channels, without premultiplying. A `t` outside 0 to 1 can push
// channels out of their range.
inline Color Lerp(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
