#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/scene/signal.h"
#include "platform/scene/tweener.h"

class Label;
class ProgressBar;
class Sprite;

// A number that rolls to its new value.
class Count : public Component {
 public:
  enum class AniType { None, Linear, Lerp };

  double mMax = 1;
  double mTarget = 0;
  Handle<Label> text;  // [optional] the label of its own node unless set; a gauge may have none
  bool indicateMax = true;
  float aniSpeed = 0.2f;  // Linear: units a second; Lerp: the share of the way covered each frame
  float fixedTime = 0;    // above 0, every roll takes about this many seconds
  double mValue = 0;      // on show
  std::string mSuffix;
  std::string mPrefix;
  int digitCnt = 0;
  bool isOneShot = false;
  List<Handle<Tweener>> blinks;  // [optional] the alpha, colour and scale tweeners of its node
  AniType aniType = AniType::Linear;
  Handle<PositionTweener> tp;  // [optional] that of its node
  std::string standardNumericFormat;

  // With `init` it jumps instead of rolling.
  virtual void SetGauge(double target, double max, bool init = false);
  void SetTargetValue(double target, bool init = false);
  void SetPrefix(std::string prefix);
  void SetSuffix(std::string suffix);
  void SetStandardNumericFormat(std::string format) { standardNumericFormat = std::move(format); }
  void SetSound(const Ref<AudioClip>& clip, bool oneShot);
  double getTargetValue() const { return mTarget; }
  bool IsPlaying() const { return mValue < mTarget / mMax; }

 protected:
  void OnCreate() override;
  double StepTowards(double goal) const;

  bool dirty = true;

 private:
  void OnFrame() override { Roll(); }
  void Roll();

  Ref<AudioClip> soundGauge;
};

// A bar that rolls to the share that a number is of its maximum. Its `mValue` is that share; its text shows the target.
// Scenes use the template <GaugeBar>.
class Gauge : public Count {
 public:
  Handle<ProgressBar> bar;  // [optional]
  Handle<Sprite> barFront;  // [optional] as wide as the filled part, a frame late
  bool inverse = false;
  bool inbound = true;  // keeps targets between 0 and the maximum
  Signal<> onFull;

  void Init();  // once; for views that fill it before it is first shown
  void SetGauge(double target, double max, bool init = false) override;
  // Starts at `current` and rolls to `target`. The second form of SetGauge: under that name a float with a flag would
  // match both.
  void SetGaugeFrom(float current, float target, float max);
  void ShowIndicateMax(bool show);
  // A monster's health in its element's bar; a colour-blind player sees an earth monster's as the plain bar in earth's
  // hue.
  void PaintElement(const std::string& element);

 protected:
  void OnCreate() override { Init(); }
  void OnDestroy() override { onFull.Clear(); }

 private:
  void OnFrame() override { RollBar(); }
  void RollBar();
  void Aim(double target, double max);
  void WriteText();
  std::string MaxSuffix() const;

  double oldValue = 0;
  bool isInit = false;
};
