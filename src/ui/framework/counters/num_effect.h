#pragma once

#include "ui/framework/counters/count.h"

// A floating number of damage or healing.
class NumEffect : public Component {
 public:
  Color damageCol;
  Color healCol;
  Handle<ScaleTweener> scaleAnim;
  Handle<Count> count;
  Handle<Label> label;  // [optional] that of its own node

  void SetValue(int64_t value);  // negative is damage
  void SetValue(int64_t startValue, int64_t newValue);
  void SetText(const std::string& text, int64_t value);
  void SetPrefix(const std::string& prefix);
  void SetFontScale(float factor);
  void SetScaleAnim(float factor);
  void SetFontColor(float r, float g, float b, float a);

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
};

namespace NumEffectStatic {
// Takes amounts of damage, and shows them negative.
Routine AnimateNum(Handle<NumEffect> effect, int64_t start, int64_t target);
}  // namespace NumEffectStatic
