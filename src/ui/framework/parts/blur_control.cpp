/*
 * Moves blur size and brightness a step per frame towards the state last set, and writes both to
 * the camera.
 */
#include "ui/framework/parts/blur_control.h"

#include "platform/render/camera.h"

namespace {

constexpr float kBlurRadiusPerSize = 3;  // design units

}  // namespace

void BlurControl::SetIsOn(bool on, float brightness) {
  isOn = on;
  targetBrightness = brightness;
  // The blur's remaining frames set the brightness step: size 0 to 3 at 0.5 takes 6 frames, so
  // brightness 1 to 0.4 changes by 0.1 a frame.
  const int frames = SaturateToInt32((on ? blurSize - size : size) / blurSpeed);
  brightnessSpeed = (targetBrightness - curBrightness) / std::max(frames, 1);
}

void BlurControl::OnFrame() {
  size = std::clamp(size + (isOn ? blurSpeed : -blurSpeed), 0.0f, blurSize);
  const float step = std::abs(brightnessSpeed);
  curBrightness = std::clamp(targetBrightness, curBrightness - step, curBrightness + step);

  if (!blur) blur = Get<Camera>();
  blur->blur = size * kBlurRadiusPerSize;
  blur->brightness = size > 0 ? curBrightness : 1;
}
