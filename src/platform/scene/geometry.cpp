/*
 * Builds, combines, compares and inverts rotations and 4x4 transforms, and intersects or joins
 * rectangles. Turning a vector and composing a matrix give a pure rotation only for a quaternion
 * of length 1, which is why the functions that make or blend rotations scale their results back. A
 * matrix entry sits at m[column * 4 + row], and in products of both kinds the right-hand operand
 * acts first. No state is kept between calls.
 */
#include "platform/scene/geometry.h"

#include <numbers>

namespace {

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180;

// Maps an angle from asin or atan2 to [0, 360), so -90 becomes 270. Values within 1e-4 of zero
// become exactly 0: a rounding error of -1e-6 would otherwise turn into 360 once stored as a
// float.
float ToPositiveDegrees(double radians) {
  const double degrees = radians * 180 / std::numbers::pi;
  if (std::abs(degrees) < 1e-4) return 0;
  return static_cast<float>(degrees < 0 ? degrees + 360 : degrees);
}

// Expects perpendicular axes of length 1. The division by four times the chosen component is left
// out, since Normalized() removes a common factor: for the unturned axes ww is 4 and the rest 0,
// so {0, 0, 0, 4} becomes the identity.
Quat FromBasis(Vec3 right, Vec3 up, Vec3 forward) {
  // Each candidate is the rotation times four of one of its components; the largest is the best conditioned.
  const float xx = 1 + right.x - up.y - forward.z;
  const float yy = 1 - right.x + up.y - forward.z;
  const float zz = 1 - right.x - up.y + forward.z;
  const float ww = 1 + right.x + up.y + forward.z;
  const float xy = right.y + up.x, xz = right.z + forward.x, yz = up.z + forward.y;
  const float xw = up.z - forward.y, yw = forward.x - right.z, zw = right.y - up.x;
  const float largest = std::max({xx, yy, zz, ww});
  if (largest == ww) return Quat{xw, yw, zw, ww}.Normalized();
  if (largest == xx) return Quat{xx, xy, xz, xw}.Normalized();
  if (largest == yy) return Quat{xy, yy, yz, yw}.Normalized();
  return Quat{xz, yz, zz, zw}.Normalized();
}

}  // namespace

// A quaternion holds the sine and cosine of half the turn, so 90 degrees about z gives {0, 0,
// 0.707, 0.707}.
Quat Quat::FromEuler(Vec3 degrees) {
  const Vec3 half = degrees * (kRadiansPerDegree / 2);
  const Quat about_z{0, 0, std::sin(half.z), std::cos(half.z)};
  // Without a turn about x or y the two other factors are the identity, so the product would be
  // about_z itself.
  if (half.x == 0 && half.y == 0) return about_z;
  return Quat{0, std::sin(half.y), 0, std::cos(half.y)} * Quat{std::sin(half.x), 0, 0, std::cos(half.x)} * about_z;
}

Quat Quat::FromAxisAngle(Vec3 axis, float degrees) {
  const float half = degrees * kRadiansPerDegree / 2;
  const Vec3 part = axis.Normalized() * std::sin(half);
  return Quat{part.x, part.y, part.z, std::cos(half)}.Normalized();
}

Quat Quat::LookAlong(Vec3 forward, Vec3 up) {
  forward = forward.Normalized();
  if (forward == Vec3{}) return {};
  Vec3 right = Cross(up, forward).Normalized();
  // With `up` parallel to `forward` the cross product vanishes. World y stands in for it, or world
  // z when `forward` is within about 26 degrees of vertical, where y would be nearly parallel as
  // well.
  if (right == Vec3{}) right = Cross(std::abs(forward.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{0, 0, 1}, forward).Normalized();
  return FromBasis(right, Cross(forward, right), forward);
}

Quat Quat::Slerp(Quat from, Quat to, float t) {
  float cosine = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
  // q and -q are the same rotation. A negative cosine means that `to` is the farther of the two,
  // so its sign is flipped through b.
  const float sign = cosine < 0 ? -1 : 1;
  cosine *= sign;
  float a = 1 - t, b = t;
  // The weights lack the usual division by sin(angle), which Normalized() makes up for. Rotations
  // less than about 3.6 degrees apart keep the linear weights: for equal ones both sines would be
  // 0, and a cosine rounded above 1 would make acos return NaN.
  if (cosine < 0.9995f) {
    const float angle = std::acos(cosine);
    a = std::sin(a * angle);
    b = std::sin(b * angle);
  }
  b *= sign;
  return Quat{a * from.x + b * to.x, a * from.y + b * to.y, a * from.z + b * to.z, a * from.w + b * to.w}.Normalized();
}

Quat Quat::Lerp(Quat from, Quat to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float cosine = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
  const float b = cosine < 0 ? -t : t;
  const float a = 1 - t;
  return Quat{a * from.x + b * to.x, a * from.y + b * to.y, a * from.z + b * to.z, a * from.w + b * to.w}.Normalized();
}

float Quat::Angle(Quat a, Quat b) {
  // From the turn between them, which keeps small angles exact where the cosine of their product would round to 1.
  const Quat turn = a.Normalized().Inverse() * b.Normalized();
  // This is the sine of half the turn, and |w| is its cosine. Taking |w| treats q and -q alike,
  // which holds the result to 180 at most.
  const double sine = std::hypot(double{turn.x}, double{turn.y}, double{turn.z});
  return static_cast<float>(2 * std::atan2(sine, std::abs(double{turn.w})) * 180 / std::numbers::pi);
}

// Undoes FromEuler up to equivalent angles: asin yields x only in 0..90 or 270..360, so a rotation
// made with x = 100 comes back as another triple for the same turn.
Vec3 Quat::ToEuler() const {
  const double qx = x, qy = y, qz = z, qw = w;
  // Rounding can push the value just past 1, where asin would return NaN.
  const double sine_x = std::clamp(2 * (qw * qx - qy * qz), -1.0, 1.0);
  if (std::abs(sine_x) > 0.999999) {
    // Looking straight up or down, y and z turn about one axis: y takes it all.
    return {sine_x > 0 ? 90.0f : 270.0f,
            ToPositiveDegrees(std::atan2(2 * (qw * qy - qx * qz), 1 - 2 * (qy * qy + qz * qz))), 0};
  }
  return {ToPositiveDegrees(std::asin(sine_x)),
          ToPositiveDegrees(std::atan2(2 * (qx * qz + qw * qy), 1 - 2 * (qx * qx + qy * qy))),
          ToPositiveDegrees(std::atan2(2 * (qx * qy + qw * qz), 1 - 2 * (qx * qx + qz * qz)))};
}

Quat Quat::Normalized() const {
  const float length = std::sqrt(x * x + y * y + z * z + w * w);
  // A quaternion of length 0 becomes the identity instead of a division by zero.
  return length > 0 ? Quat{x / length, y / length, z / length, w / length} : Quat{};
}

Quat Quat::operator*(Quat q) const {
  return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
          w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
}

// Gives q * v * inverse(q) with two cross products. A quarter turn about z applied to {1, 0, 0}
// has twice = {0, 1.414, 0}; the added terms are {0, 1, 0} and {-1, 0, 0}, which leaves {0, 1, 0}.
Vec3 Quat::operator*(Vec3 vector) const {
  const Vec3 axis{x, y, z};
  const Vec3 twice = Cross(axis, vector) * 2;
  return vector + twice * w + Cross(axis, twice);
}

// The first three columns are the turned x, y and z axes, each stretched by its own scale, and the
// last is the position.
Mat4 Mat4::Compose(Vec3 p, Quat q, Vec3 s) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  return {{(1 - 2 * (yy + zz)) * s.x, 2 * (xy + wz) * s.x, 2 * (xz - wy) * s.x, 0,  //
           2 * (xy - wz) * s.y, (1 - 2 * (xx + zz)) * s.y, 2 * (yz + wx) * s.y, 0,  //
           2 * (xz + wy) * s.z, 2 * (yz - wx) * s.z, (1 - 2 * (xx + yy)) * s.z, 0,  //
           p.x, p.y, p.z, 1}};
}

// With near_z 0 and far_z 10, m[10] is 0.2 and m[14] is -1, so depth 0 lands on -1 and depth 10 on
// 1.
Mat4 Mat4::Orthographic(float half_width, float half_height, float near_z, float far_z) {
  Mat4 result;
  result.m[0] = 1 / half_width;
  result.m[5] = 1 / half_height;
  result.m[10] = 2 / (far_z - near_z);
  result.m[14] = -(far_z + near_z) / (far_z - near_z);
  return result;
}

// m[11] = 1 and m[15] = 0 copy z into w, so the later division shrinks things with distance. With
// near_z 1 and far_z 3, depth is (2z - 3) / z, which is -1 at z = 1 and 1 at z = 3. near_z must be
// above 0, or every depth would come out as 1.
Mat4 Mat4::Perspective(float vertical_fov, float aspect, float near_z, float far_z) {
  const float focal = 1 / std::tan(vertical_fov * kRadiansPerDegree / 2);
  Mat4 result;
  result.m[0] = focal / aspect;
  result.m[5] = focal;
  result.m[10] = (far_z + near_z) / (far_z - near_z);
  result.m[11] = 1;
  result.m[14] = -2 * far_z * near_z / (far_z - near_z);
  result.m[15] = 0;
  return result;
}

Vec3 Mat4::Project(Vec3 p) const {
  const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Under a perspective matrix w is 0 in the plane of the viewer, where there is no image point;
  // the origin is returned then. Behind the viewer w is negative, and the result is mirrored.
  return w == 0 ? Vec3{} : Point(p) * (1 / w);
}

Mat4 Mat4::Inverse() const {
  // Gauss-Jordan in double: world matrices mix scales of 1/480 with offsets in the thousands.
  double rows[4][8] = {};
  for (int row = 0; row < 4; ++row) {
    // The left half takes the matrix row by row and the right half starts as the identity. Steps
    // that turn the left into the identity turn the right into the inverse.
    for (int column = 0; column < 4; ++column) rows[row][column] = m[column * 4 + row];
    rows[row][4 + row] = 1;
  }
  for (int column = 0; column < 4; ++column) {
    int pivot = column;
    for (int row = column + 1; row < 4; ++row) {
      // The largest entry becomes the pivot, which limits rounding errors and gets past a zero on
      // the diagonal.
      if (std::abs(rows[row][column]) > std::abs(rows[pivot][column])) pivot = row;
    }
    if (rows[pivot][column] == 0) return Compose({}, {}, {0, 0, 0});
    if (pivot != column) std::swap(rows[pivot], rows[column]);
    const double scale = 1 / rows[column][column];
    for (double& entry : rows[column]) entry *= scale;
    // Clears the column above the pivot as well as below it, so no back substitution is needed.
    for (int row = 0; row < 4; ++row) {
      const double factor = rows[row][column];
      if (row == column || factor == 0) continue;
      for (int i = 0; i < 8; ++i) rows[row][i] -= factor * rows[column][i];
    }
  }
  Mat4 result;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) result.m[column * 4 + row] = static_cast<float>(rows[row][4 + column]);
  }
  return result;
}

// Each column of the result is this matrix applied to the same column of `first`; a parent's world
// matrix therefore goes on the left of a local one.
Mat4 Mat4::operator*(const Mat4& first) const {
  Mat4 result;
  for (int column = 0; column < 4; ++column) {
    const float* c = first.m + column * 4;
    for (int row = 0; row < 4; ++row) {
      result.m[column * 4 + row] = m[row] * c[0] + m[4 + row] * c[1] + m[8 + row] * c[2] + m[12 + row] * c[3];
    }
  }
  return result;
}

Rect Rect::Intersection(const Rect& other) const {
  const float left = std::max(x, other.x), bottom = std::max(y, other.y);
  return FromEdges(left, bottom, std::max(left, std::min(Right(), other.Right())),
                   std::max(bottom, std::min(Top(), other.Top())));
}

// An empty rectangle still counts with its corner, so joining a default Rect stretches the result
// to the origin.
Rect Rect::Union(const Rect& other) const {
  return FromEdges(std::min(x, other.x), std::min(y, other.y), std::max(Right(), other.Right()),
                   std::max(Top(), other.Top()));
}
