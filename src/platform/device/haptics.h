#pragma once

#include "platform/scene/engine.h"

enum class HapticPreset { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact };

// A vibration motor. A desktop has none; a port that has one hands it to Haptics.
class HapticMotor {
 public:
  virtual ~HapticMotor() = default;

  virtual void Play(HapticPreset preset) = 0;
  // Once through: each step lasts so many milliseconds, at an amplitude from 0 to 255.
  virtual void Vibrate(const List<int64_t>& pattern, const List<int>& amplitudes) = 0;
};

class Haptics final : public EngineSystem {
 public:
  static Haptics& Get() { return Engine::Current().Use<Haptics>(); }

  std::unique_ptr<HapticMotor> motor;  // null on a device without one
};
