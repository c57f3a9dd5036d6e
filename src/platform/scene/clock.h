#pragma once

#include "base/base.h"

// The frame loop's clock, in seconds. It stands still during a frame and moves only when the engine steps, so tests
// can play a minute in milliseconds.
class FrameClock {
 public:
  static constexpr float kFixedStep = 0.02f;
  // A longer frame (a hitch, a debugger) counts as this long, except for RealNow.
  static constexpr float kLongestFrame = 1.0f / 3;
  // Slack when comparing times, so that twelve frames of 1/60 always make 0.2 seconds.
  static constexpr float kTolerance = 1e-5f;

  // Game time, which runs Scale() times as fast as the wall clock. Inside a fixed step Delta() is kFixedStep.
  static double Now();
  static float Delta();
  static float Scale();
  static void SetScale(float scale);

  static double UnscaledNow();
  static float UnscaledDelta();
  // Time since the engine started, hitches included.
  static double RealNow();

  static int64_t Frame();

 private:
  friend class Engine;

  static void Reset();
  static void BeginFrame(float real_seconds);
  // Enters the next fixed step that is due, or leaves the fixed phase and answers false.
  static bool NextFixedStep();
};
