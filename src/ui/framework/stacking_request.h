#pragma once

#include "base/base.h"

enum class EStackingRequest {
  CameraPosition,
  CameraBlur,
  BGM,
  HighlightCamera,
  ShowWorldMap,
  ShowMainTable,
  ShowHomeMenu,
  HideHomeMenu,  // answered by the home screen
};

// A state that a screen wants behind it. The hub follows the newest open screen that asked, kind by kind.
struct RequestData : Object {
  RequestData() = default;
  explicit RequestData(EStackingRequest req, bool on = false) : req(req), on(on) {}

  EStackingRequest req = EStackingRequest::CameraPosition;
  bool on = false;
};

enum class CamPos { Default, Gacha, GachaOne, Top, RuneBoard, Mastery, CardTable };

// Moves the world's camera.
struct CameraRequest : RequestData {
  explicit CameraRequest(::CamPos pos = ::CamPos::Default, float time = 0, bool smoothRot = false)
      : RequestData(EStackingRequest::CameraPosition), time(time), CamPos(pos), smoothRot(smoothRot) {}

  float time;  // seconds
  ::CamPos CamPos;
  bool smoothRot;
};

// Blurs and darkens the world.
struct CameraBlurRequest : RequestData {
  explicit CameraBlurRequest(bool on = false, float brightness = 0.6f)
      : RequestData(EStackingRequest::CameraBlur, on), brightness(brightness) {}

  float brightness;
};

// Draws one layer in front of the blur.
struct HighlightCameraRequest : RequestData {
  static constexpr float kSameDepth = std::numeric_limits<float>::lowest();

  explicit HighlightCameraRequest(bool on = false, std::string layer = {}, float depth = kSameDepth)
      : RequestData(EStackingRequest::HighlightCamera, on), layer(std::move(layer)), depth(depth) {}

  std::string layer;
  float depth;
  // Where the hub keeps what it has to restore.
  uint32_t savedMask = 0;
  float savedDepth = 0;
};
