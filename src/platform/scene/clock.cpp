/*
 * Keeps the frame loop's times in one file-wide state that moves only in two places: BeginFrame
 * advances all the times once a frame, and then NextFixedStep is called until it answers false,
 * each true answer covering kFixedStep more of the game time.
 */
#include "platform/scene/clock.h"

namespace {

struct ClockState {
  double now = 0, unscaled_now = 0, real_now = 0;
  double fixed_until = 0;  // game time covered by fixed steps
  float delta = 0, unscaled_delta = 0, scale = 1;
  int64_t frame = 0;
  bool in_fixed_step = false;
};
ClockState state;

}  // namespace

double FrameClock::Now() { return state.now; }
float FrameClock::Delta() { return state.in_fixed_step ? kFixedStep : state.delta; }
float FrameClock::Scale() { return state.scale; }
// Negative and NaN scales become 0, which stops game time while the unscaled times go on.
void FrameClock::SetScale(float scale) { state.scale = scale > 0 ? std::min(scale, 100.0f) : 0; }
double FrameClock::UnscaledNow() { return state.unscaled_now; }
float FrameClock::UnscaledDelta() { return state.unscaled_delta; }
double FrameClock::RealNow() { return state.real_now; }
int64_t FrameClock::Frame() { return state.frame; }

void FrameClock::Reset() { state = {}; }

void FrameClock::BeginFrame(float real_seconds) {
  ++state.frame;
  state.unscaled_delta = std::min(real_seconds, kLongestFrame);
  state.delta = state.unscaled_delta * state.scale;
  state.real_now += real_seconds;
  state.unscaled_now += state.unscaled_delta;
  state.now += state.delta;
}

bool FrameClock::NextFixedStep() {
  // At 1/60 second a frame the first frame has no step, as 0.02 is more than 0.0167, and the
  // second has one. The closing false also makes Delta() the frame's own again.
  state.in_fixed_step = state.fixed_until + kFixedStep <= state.now + kTolerance;
  if (state.in_fixed_step) state.fixed_until += kFixedStep;
  return state.in_fixed_step;
}
