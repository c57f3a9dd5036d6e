/*
 * Turns progress into eased progress and builds timed curves on top of it. The table holds one
 * "in" function for each family, from which ApplyEase derives the Out and InOut forms, while
 * EaseByName counts through the same table to find the enum value. Both rely on Ease listing its
 * values in the order of kFamilies and kForms. Curve keeps its keys sorted by time, and Evaluate
 * eases between the two keys around a time.
 */
#include "platform/scene/easing.h"

#include <numbers>

#include "platform/scene/words.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float BounceOut(float t) {
  auto arc = [t](float centre, float height) { return 7.5625f * (t - centre / 2.75f) * (t - centre / 2.75f) + height; };
  if (t < 1 / 2.75f) return arc(0, 0);
  if (t < 2 / 2.75f) return arc(1.5f, 0.75f);
  if (t < 2.5f / 2.75f) return arc(2.25f, 0.9375f);
  return arc(2.625f, 0.984375f);
}

// Each family is given by its "in" form; Ease lists In, Out and InOut for each, in this order.
struct Family {
  std::string_view name;
  float (*in)(float);
};
constexpr Family kFamilies[] = {
    {"Sine", [](float t) { return 1 - std::cos(t * kPi / 2); }},
    {"Quad", [](float t) { return t * t; }},
    {"Cubic", [](float t) { return t * t * t; }},
    {"Quart", [](float t) { return t * t * t * t; }},
    {"Quint", [](float t) { return t * t * t * t * t; }},
    {"Expo", [](float t) { return std::exp2(10 * (t - 1)); }},
    {"Circ", [](float t) { return 1 - std::sqrt(1 - t * t); }},
    {"Back", [](float t) { return t * t * (2.70158f * t - 1.70158f); }},
    {"Elastic", [](float t) { return -std::exp2(10 * (t - 1)) * std::sin((t * 10 - 10.75f) * 2 * kPi / 3); }},
    {"Bounce", [](float t) { return 1 - BounceOut(1 - t); }},
};
constexpr std::string_view kForms[] = {"In", "Out", "InOut"};
// Catches a family or form added on one side only; a changed order would still pass.
static_assert(1 + std::size(kFamilies) * std::size(kForms) == static_cast<size_t>(Ease::Shake));

}  // namespace

float ApplyEase(Ease ease, float t) {
  // The ends are exact for every ease; the Expo formula alone would give 2^-10 at 0 instead of 0.
  if (t <= 0) return 0;
  if (ease == Ease::Shake) return t >= 1 ? 0 : std::sin(2 * kPi * t);
  if (t >= 1) return 1;
  // Damped so that the last swing has died away by the end, where the cosine is 0.
  if (ease == Ease::Spring) return 1 - std::exp(-6 * t) * std::cos(3.5f * kPi * t);
  // Linear is 0, so it wraps round to a huge index and leaves by the next line. OutCubic is 8:
  // index 7 gives family 2, Cubic, and form 1, Out.
  const size_t index = static_cast<size_t>(ease) - 1;
  if (index >= std::size(kFamilies) * 3) return t;
  const auto in = kFamilies[index / 3].in;
  switch (index % 3) {
    case 0: return in(t);
    case 1: return 1 - in(1 - t);
    // Two half-size copies of the "in" curve, the second turned about the middle. InOutQuad at
    // 0.75 is 1 - 0.5 * 0.5 / 2 = 0.875.
    default: return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
  }
}

std::optional<Ease> EaseByName(std::string_view name) {
  if (name.starts_with("ease")) name.remove_prefix(4);
  if (SameLetters(name, "Linear")) return Ease::Linear;
  if (SameLetters(name, "Shake")) return Ease::Shake;
  if (SameLetters(name, "Spring")) return Ease::Spring;
  int value = 0;
  for (const Family& family : kFamilies) {
    for (std::string_view form : kForms) {
      ++value;
      // The form is tested first because substr throws when the name is shorter than the form.
      // "OutBack" is the 23rd pair, the value of Ease::OutBack.
      if (SameLetters(name.substr(0, form.size()), form) && SameLetters(name.substr(form.size()), family.name)) {
        return static_cast<Ease>(value);
      }
    }
  }
  return std::nullopt;
}

Curve::Curve(std::initializer_list<Key> keys) {
  for (const Key& key : keys) Add(key);
}

Curve Curve::Parse(std::string_view text) {
  Curve curve;
  for (std::string_view piece : SplitPieces(text, ';')) {
    const std::vector<std::string_view> halves = SplitPieces(piece, ':');
    const std::vector<std::string_view> words = SplitWords(halves.size() == 2 ? halves[1] : "");
    // A key without an ease name is Linear; a wrong number of words is left to the check below.
    const std::optional<Ease> ease = words.size() == 2 ? EaseByName(words[1]) : Ease::Linear;
    if (words.empty() || words.size() > 2 || !ease) {
      throw FormatError(Format("'{0}' is not a key like '0.5: 12 OutQuad'", piece));
    }
    curve.Add({ReadNumber(halves[0]), ReadNumber(words[0]), *ease});
  }
  if (curve.IsEmpty()) throw FormatError("a curve needs at least one key");
  return curve;
}

// Goes in after keys of the same time, so at a jump the key added last gives the value from that
// time on.
void Curve::Add(Key key) { keys_.insert(std::ranges::upper_bound(keys_, key.time, {}, &Key::time), key); }

float Curve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  const auto next = std::ranges::upper_bound(keys_, time, {}, &Key::time);
  if (next == keys_.begin()) return next->value;
  const Key& last = next[-1];
  if (next == keys_.end()) return last.value;
  // The next key is later than `time` and the last one is not, so the divisor is above 0. Halfway
  // from 0 to "1.2 OutQuad" the share is 0.75 and the value 0.9.
  return std::lerp(last.value, next->value, ApplyEase(next->ease, (time - last.time) / (next->time - last.time)));
}
