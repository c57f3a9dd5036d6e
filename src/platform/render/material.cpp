/*
 * Keeps a material's named parameters and condenses them into the Look that its vertices carry.
 * GetLook seeks each value in the overriding block first, then in the material, then takes a
 * default.
 */
#include "platform/render/material.h"

#include "platform/render/draw_list.h"

namespace {

constexpr Color kIce = Color::Rgb(0xa8e4ff);
constexpr Color kDimViolet = Color::Rgb(0x9a78e0);

}  // namespace

Ref<Material> Material::Copy() const { return New<Material>(*this); }

void Material::SetFloat(const std::string& parameter, float value) { floats_.Set(parameter, value); }
float Material::GetFloat(const std::string& parameter, float fallback) const {
  return floats_.GetOr(parameter, fallback);
}
void Material::SetColor(const std::string& parameter, Color value) { colors_.Set(parameter, value); }
Color Material::GetColor(const std::string& parameter, Color fallback) const {
  return colors_.GetOr(parameter, fallback);
}

// A vertex carries one tone, so the effects exclude each other: ice before a shade before grey.
Look Material::GetLook(const Material* over) const {
  Look look;
  if (Text::Contains(shader, "Additive")) look.additive = 255;
  // Every effect is switched on by a float, so without floats on either side there is none,
  // whatever colours are set.
  if (floats_.Empty() && (!over || over->floats_.Empty())) return look;
  const auto number = [&](const std::string& name, float fallback) {
    return over ? over->floats_.GetOr(name, floats_.GetOr(name, fallback)) : floats_.GetOr(name, fallback);
  };
  const auto colour = [&](const std::string& name, Color fallback) {
    return over ? over->colors_.GetOr(name, colors_.GetOr(name, fallback)) : colors_.GetOr(name, fallback);
  };
  if (const float frozen = number("_Frozen", 0); frozen > 0) {
    // Full ice still lets 15 percent of the picture's own colour through.
    look.tone = Rgba8::From(kIce.WithAlpha(frozen * 0.85f));
    look.lift = Rgba8::Byte(0.45f);
  } else if (const float amount = number("_EffectAmount", 0); amount > 0) {
    look.tone = Rgba8::From(colour("_EffectColor", kDimViolet).WithAlpha(amount));
    look.lift = Rgba8::Byte(number("_EffectLift", 0.1f));
  } else {
    // Saturation 0.25 gives the tone a strength of 0.75; the default of 1 gives 0, which leaves
    // the colours alone.
    look.tone = Rgba8::From(colour("_SaturationColor", {}).WithAlpha(1 - number("_Saturation", 1)));
  }
  return look;
}
