#pragma once

#include "platform/render/texture.h"

struct Look;

// How a sprite, a widget or a mesh is shaded. Any number of them may share one, and materials do not break batches.
//
// A shader whose name contains "Additive" adds light, and one with "Lit" shades a mesh by its facing. In a
// scene a parameter is an attribute of the drawable: _Saturation="0". All shaders read these parameters, and keep any
// other unread:
//   _Color                          a tint
//   _Saturation, _SaturationColor   below 1 the colours drain towards that colour (white: grey)
//   _Frozen                         0..1, turns it to ice
//   _EffectAmount, _EffectColor     0..1, turns it to a shade of that colour (a dim violet unless set)
//   _EffectLift                     0..1, how flat that shade is; 1 is a silhouette
//   _Clip, _CurrentArea             with an `areaMap`, whose red channel numbers areas in steps of 1/255: those above
//                                   _Clip lie in fog and the current one is lit
class Material final : public Object {
 public:
  explicit Material(std::string shader_name = "Sprite") : shader(std::move(shader_name)) {}

  std::string name;
  std::string shader;
  Ref<Texture> mainTexture;  // for meshes
  Vec2 textureOffset;
  Vec2 textureScale{1, 1};
  Ref<Texture> areaMap;

  Ref<Material> Copy() const;
  void SetFloat(const std::string& parameter, float value);
  float GetFloat(const std::string& parameter, float fallback = 0) const;
  void SetColor(const std::string& parameter, Color value);
  Color GetColor(const std::string& parameter, Color fallback = {}) const;

  // `over`, when given, is a block of parameters that replace the material's own, for one drawable.
  Look GetLook(const Material* over = nullptr) const;

 private:
  Map<std::string, float> floats_;
  Map<std::string, Color> colors_;
};
