#pragma once

#include "platform/scene/node.h"

class Camera;

// Eases a camera's blur and brightness, so that both arrive together. Speeds are per frame.
class BlurControl : public Component {
 public:
  Handle<Camera> blur;  // [optional] that of its node unless set
  bool isOn = false;
  float blurSize = 3;
  float blurSpeed = 0.3f;
  float curBrightness = 1;
  float targetBrightness = 1;
  float brightnessSpeed = 0.1f;

  void SetIsOn(bool on, float brightness);

 private:
  void OnFrame() override;

  float size = 0;
};
