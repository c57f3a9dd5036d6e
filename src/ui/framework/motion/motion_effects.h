#pragma once

#include "platform/scene/node.h"

class Camera;
class RigidBody;

// Bobs its node up and down.
class Sinus : public Component {
 public:
  float StartAngle = 0;
  float Sinusdistance = 0.5f;
  float SinusSpeed = 100;  // degrees a second
  float SinusSpeedoffset = 0;

 protected:
  void OnFirstFrame() override;

 private:
  void OnFixedStep() override;

  float SinX = 0;
  float a = 0;
};

class Shaker : public Component {
 public:
  bool Shaking = false;
  float ShakeDecay = 0;  // a frame
  float ShakeIntensity = 0;

  void DoShake(float intensity, float decay);
  void StopShake();           // leaves the node as it stands
  void UpdateOriginalData();  // the present pose becomes the one to return to

 protected:
  void OnFirstFrame() override;

 private:
  void OnFrame() override;

  Vec3 OriginalPos;
  Quat OriginalRot;
};

// Swells a little with each call, and shrinks back.
class ScaleEffect : public Component {
 public:
  float originScale = 1;
  float maxScale = 1.3f;
  float scaleIncrease = 0.2f;
  float scaleDecrease = 0.015f;  // a frame
  float scaleIncreaseFactor = 3;
  float targetScale = 1;

  void IncreaseScale() { targetScale += scaleIncrease / (targetScale * scaleIncreaseFactor); }

 protected:
  void OnCreate() override { targetScale = originScale; }

 private:
  void OnFrame() override;
};

// Draws bodies to its node, and hides those that arrive.
class GravityPull : public Component {
 public:
  float Gravitypull = 10;
  List<Handle<RigidBody>> objects;  // [optional]

  void AddRigidBody(const Handle<RigidBody>& body) { objects.Add(body); }
  void Activate(bool on);
  void objvelocityinitialize();

 private:
  void OnFixedStep() override;

  bool active = false;
};

// Drains the colour from what the camera on its node has drawn, while it is enabled.
class Grayscale : public Component {
 public:
  float lerpRatio = 1;

  void Go();
  void Stop() { SetEnabled(false); }
  void FadeIn(float duration) { StartFade(0, 1, duration); }
  void FadeOut(float duration) { StartFade(1, 0, duration); }

 protected:
  void OnEnable() override { Show(lerpRatio); }
  void OnDisable() override { Show(0); }

 private:
  void OnLateFrame() override { Show(lerpRatio); }
  void Show(float strength);
  void StartFade(float from, float to, float duration);
  Routine Fade(float from, float to, float duration);

  RoutineHandle fade_;
};
