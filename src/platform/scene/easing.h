#pragma once

#include "base/base.h"

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
  Shake,   // swings to 1, to -1 and back to 0, so the target ends where it began
  Spring,  // runs past the end, swings back and rings down onto it
};

// Maps progress in 0..1 to the share of the way covered.
float ApplyEase(Ease ease, float t);
// Takes "OutBack" and, as data spells it, "easeOutBack" or "linear".
std::optional<Ease> EaseByName(std::string_view name);

// A value over time, given by keys. It holds its first value before the first key and its last after the last.
class Curve {
 public:
  struct Key {
    float time = 0;
    float value = 0;
    Ease ease = Ease::Linear;  // of the way that leads to this key
  };

  Curve() = default;
  Curve(std::initializer_list<Key> keys);
  // "0: 0; 0.3: 1.2 OutQuad; 1: 1". Throws on anything else.
  static Curve Parse(std::string_view text);

  // Two keys at one time make a jump.
  void Add(Key key);
  float Evaluate(float time) const;
  float Length() const { return keys_.empty() ? 0 : keys_.back().time; }
  bool IsEmpty() const { return keys_.empty(); }

 private:
  std::vector<Key> keys_;
};
