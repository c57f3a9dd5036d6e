/*
 * Rolls numbers and bars towards their targets, one step a frame. The setters store a target and
 * mark the text as dirty; the frame hook then moves mValue through StepTowards and rewrites what
 * is shown. A plain counter rolls in the units of its target, whereas a gauge rolls the share of
 * target to maximum, so its mValue and mTarget are on different scales.
 */
#include "ui/framework/counters/count.h"

#include "battle/model/enums.h"
#include "core/colors.h"
#include "core/services/game_settings.h"
#include "core/services/sound_manager.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/sprite.h"

// No scene gives a counter its sound: it comes from SetSound alone, which may come before the counter is first shown
// (a result's point counter hidden with its badge), so creation leaves it.
void Count::OnCreate() {
  if (!text) text = Get<Label>();
  blinks = List<Handle<Tweener>>{Get<AlphaTweener>(), Get<ColorTweener>(), Get<ScaleTweener>()}.Where(
      [](const Handle<Tweener>& tweener) { return static_cast<bool>(tweener); });
  tp = Get<PositionTweener>();
}

double Count::StepTowards(double goal) const {
  if (aniSpeed == 0 || aniType == AniType::None || mValue == goal) return goal;
  const float reach = aniSpeed * FrameClock::Delta();
  const double next =
      aniType == AniType::Lerp ? mValue + (goal - mValue) * aniSpeed : mValue + (mValue > goal ? -reach : reach);
  return std::abs(static_cast<float>(goal - next)) < reach ? goal : next;
}

void Count::Roll() {
  const double before = std::exchange(mValue, StepTowards(mTarget));
  if (mValue == before && !dirty) {
    // A sound that is not one-shot ends when the number comes to rest; a one-shot plays out.
    if (soundGauge && !isOneShot) SoundManager::Instance()->StopSfx();
    return;
  }
  // A counter that is filled before it is first shown has not found its label yet.
  if (!text) text = Get<Label>();
  // Without a set format, a digitCnt of 2 gives "0.00".
  const std::string format = standardNumericFormat.empty() ? "0." + std::string(digitCnt, '0') : standardNumericFormat;
  const auto write = [&](double number) { return FormatValue(RoundHalfAway(number, digitCnt), format); };
  text->SetText(mPrefix + write(mValue) + (indicateMax ? " / " + write(mMax) : "") + mSuffix);
  dirty = false;
}

void Count::SetGauge(double target, double max, bool init) {
  dirty = true;
  // Measured from the number on show: 20 to 50 in 2 seconds gives 15 a second.
  if (fixedTime > 0) aniSpeed = std::abs(static_cast<float>(target - mValue)) / fixedTime;
  mMax = max;
  mTarget = target;
  if (init) {
    mValue = target;
    Roll();
  } else if (soundGauge) {
    SoundManager::Instance()->PlaySfx(soundGauge, isOneShot);
  }
}

void Count::SetTargetValue(double target, bool init) {
  if (!init && target == mTarget) return;
  mTarget = target;
  dirty = true;
  if (!init) return;
  mValue = target;
  Roll();
}

void Count::SetPrefix(std::string prefix) {
  mPrefix = std::move(prefix);
  dirty = true;
}

void Count::SetSuffix(std::string suffix) {
  mSuffix = std::move(suffix);
  dirty = true;
}

void Count::SetSound(const Ref<AudioClip>& clip, bool oneShot) {
  if (!clip) return;
  soundGauge = clip;
  isOneShot = oneShot;
}

void Gauge::PaintElement(const std::string& element) {
  const Handle<Sprite> fill = bar && bar->foreground ? bar->foreground.As<Sprite>() : Handle<Sprite>();
  if (!fill) return;
  const bool plain = GameSettings::ColorBlindMode && element == "Earth";
  fill->SetSprite(plain ? "monster_life_bar" : "monster_HP_" + element);
  // White clears the earth hue that an earlier call may have left.
  fill->SetColor(plain ? ClientUtil::GetAttributeColor(CardAttribute::Earth) : Color{1, 1, 1, 1});
}

void Gauge::Init() {
  // Aim also comes through here, so a gauge filled before its creation hook runs does not have its
  // share overwritten by the bar's later.
  if (std::exchange(isInit, true)) return;
  Count::OnCreate();
  mValue = bar ? bar->GetValue() : 0;
}

std::string Gauge::MaxSuffix() const { return " / " + FormatValue(mMax, standardNumericFormat); }

void Gauge::WriteText() {
  if (text) text->SetText(mPrefix + FormatValue(mTarget, standardNumericFormat) + mSuffix);
}

// The front takes the share from before this step, which is why it trails by a frame. onFull fires
// only on the step that takes the share from below 1 to 1 or more.
void Gauge::RollBar() {
  const double share = mTarget / mMax;
  const double before = std::exchange(mValue, StepTowards(inverse ? Clamp01(static_cast<float>(1 - share)) : share));
  if (dirty) WriteText();
  if (bar) bar->SetValue(static_cast<float>(mValue));
  if (bar && barFront) {
    barFront->SetWidth(static_cast<float>(RoundHalfEven(static_cast<float>(before) * bar->Face()->Width())));
  }
  // Settled before the signal, whose handlers usually start the next level's bar.
  const bool filled = mValue >= 1 && oldValue < 1;
  oldValue = mValue;
  dirty = false;
  if (filled) onFull();
}

void Gauge::Aim(double target, double max) {
  Init();
  dirty = true;
  // Speed is in shares a second here: a fixedTime of 2 gives 0.5, so a roll from 0.25 to 0.75
  // takes one second.
  if (fixedTime > 0) aniSpeed = 1 / fixedTime;
  mMax = max;
  mTarget = target;
  if (indicateMax) mSuffix = MaxSuffix();
}

void Gauge::SetGauge(double target, double max, bool init) {
  if (max == 0) return Log::Info("Div by 0");
  Aim(inbound ? Clamp(target, 0, max) : target, max);
  if (!init) return;
  mValue = mTarget / mMax;
  RollBar();
}

void Gauge::SetGaugeFrom(float current, float target, float max) {
  if (max == 0) return Log::Info("Div by 0");
  if (target == mTarget) return;
  if (inbound) {
    // Raises the later values instead of cutting them, so the bar never rolls backwards: -5, 3 and
    // 2 become 0, 3 and 3.
    current = std::max(current, 0.0f);
    target = std::max(current, target);
    max = std::max(target, max);
  }
  Aim(target, max);
  // Has to follow Aim, whose first call reads mValue from the bar.
  mValue = current / max;
  RollBar();
}

void Gauge::ShowIndicateMax(bool show) {
  indicateMax = show;
  SetSuffix(show ? MaxSuffix() : "");
  WriteText();
}
