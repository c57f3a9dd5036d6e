/*
 * Shows a floating number by driving a Count for the digits and colouring its label for damage or
 * healing.
 */
#include "ui/framework/counters/num_effect.h"

#include "platform/widgets/label.h"

namespace {

constexpr int kDepth = 20;
constexpr float kTextFontSize = 30;

}  // namespace

void NumEffect::OnCreate() { label = Get<Label>(); }

// The pop runs from wherever the number was put.
void NumEffect::OnFirstFrame() {
  if (const auto pop = Get<PositionTweener>()) {
    // Both ends are offsets until now: at height 100, a pop from 0 to 50 runs from 100 to 150.
    // Adding them twice would shift it again.
    pop->from += GetNode()->LocalPosition();
    pop->to += GetNode()->LocalPosition();
  }
  if (label) label->depth = kDepth;
}

void NumEffect::SetValue(int64_t startValue, int64_t newValue) {
  if (!label) return;
  // Jumps to the start first, so that the second call has a distance to roll.
  count->SetGauge(static_cast<double>(startValue), static_cast<double>(startValue), true);
  count->SetGauge(static_cast<double>(newValue), static_cast<double>(newValue));
  if (newValue > 0) label->color = healCol;
}

void NumEffect::SetValue(int64_t value) {
  SetValue(value, value);
  if (label) label->color = value < 0 ? damageCol : healCol;
}

void NumEffect::SetText(const std::string& text, int64_t value) {
  if (!label) return;
  label->fontSize = kTextFontSize;
  count->SetPrefix(text);
  count->SetGauge(static_cast<double>(value), static_cast<double>(value), true);
  label->color = healCol;
}

void NumEffect::SetPrefix(const std::string& prefix) { count->SetPrefix(prefix); }
// Works on the present size, so repeated calls multiply; 30 by 1.25 is rounded up to 38.
void NumEffect::SetFontScale(float factor) { label->fontSize = std::ceil(label->fontSize * factor); }
void NumEffect::SetScaleAnim(float factor) { scaleAnim->to = Vec3::All(factor); }
void NumEffect::SetFontColor(float r, float g, float b, float a) { label->color = {r, g, b, a}; }

Routine NumEffectStatic::AnimateNum(Handle<NumEffect> effect, int64_t start, int64_t target) {
  co_await Seconds(0.3f);
  // The effect may be gone after the wait.
  if (effect) effect->SetValue(-start, -target);
}
